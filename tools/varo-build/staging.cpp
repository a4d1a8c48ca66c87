/*
 * Makes a locked staging folder beside a build's target, clears those left by builds that no
 * longer run, and switches the staged files into the target. Create takes a folder with mkdtemp
 * and holds an exclusive flock on it until the StagingFolder is destroyed.
 * RemoveStaleStagingFolders tries that same lock without waiting, so it removes only folders no
 * build still holds. SwitchIntoTarget moves old files into staging/previous, moves the new ones
 * in, and undoes both on failure; when the undo fails too, TakeSwitchResult keeps the staging
 * folder so the destructor does not delete the previous files.
 */
#include "tools/varo-build/staging.h"

#include "tools/varo-build/interruption.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::build {

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces these six characters with letters and digits.
constexpr size_t kUniqueLength = 6;

std::string StagingPrefix(const fs::path& target)
{
    // For target "/out/coll" the prefix is ".coll.varo-build-", which mkdtemp's six characters
    // complete.
    return "." + target.filename().string() + ".varo-build-";
}

bool IsStagingName(const std::string& name, const std::string& prefix)
{
    // Only the prefix plus exactly six letters or digits counts, so a name such as
    // ".coll.varo-build-old" or one with an underscore among the six is never taken for a staging
    // folder.
    if (name.size() != prefix.size() + kUniqueLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

int OpenFolder(const fs::path& folder)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_DIRECTORY on anything but a folder,
    // so a link put at a staging name is never locked.
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the folder at path is the one open as fd: a clean-up of another build may have taken
// a fresh folder for a stale one and removed it before this build locked it.
bool IsStillAt(int fd, const fs::path& path)
{
    // The same device and inode means the name still leads to the folder that was locked; a failed
    // fstat or stat counts as not.
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

std::string ErrnoText()
{
    return std::generic_category().message(errno);
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string StagingFolder::Create(const fs::path& target, std::unique_ptr<StagingFolder>& folder)
{
    // An attempt is retried with a fresh name when the lock fails or the locked folder is no
    // longer at its name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string path = (target.parent_path() / (StagingPrefix(target) + std::string(kUniqueLength, 'X'))).string();
        // mkdtemp writes the six X into path.data() in place, so path then names the folder it
        // created.
        if (::mkdtemp(path.data()) == nullptr)
            return "cannot create a temporary folder beside " + target.string() + ": " + ErrnoText();
        const int lock = OpenFolder(path);
        if (lock < 0) {
            // errno is read before rmdir, which may overwrite it.
            const std::string reason = ErrnoText();
            ::rmdir(path.c_str());
            return "cannot open the temporary folder " + path + ": " + reason;
        }
        // The lock waits for a clean-up of another build that holds it; only after that can
        // IsStillAt tell whether that clean-up removed the folder.
        if (::flock(lock, LOCK_EX) == 0 && IsStillAt(lock, path)) {
            folder.reset(new StagingFolder(path, lock));
            BuildInterruption::Arm(path, target.string());
            return {};
        }
        ::close(lock);
    }
    return "cannot keep a temporary folder beside " + target.string() + ": another build removes it";
}

StagingFolder::~StagingFolder()
{
    // Errors of the removal are ignored; once the lock is closed below, a folder left behind
    // counts as stale for a later RemoveStaleStagingFolders.
    std::error_code ignored;
    if (!m_keep)
        fs::remove_all(m_path, ignored);
    // The lock is released only after the removal, so no clean-up takes the folder while it is
    // being emptied.
    BuildInterruption::Disarm();
    ::close(m_lock);
}

void RemoveStaleStagingFolders(const fs::path& target, std::vector<std::string>& warnings)
{
    const std::string prefix = StagingPrefix(target);
    // Candidates are collected first and handled afterwards, so nothing is removed from the folder
    // while it is being listed; an error of the listing ends it without a warning.
    std::vector<fs::path> candidates;
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // A link, even to a folder, is passed over: only real folders with a staging name become
        // candidates.
        if (IsStagingName(it->path().filename().string(), prefix) && it->is_directory(typeError) &&
            !it->is_symlink(typeError))
            candidates.push_back(it->path());
    }
    for (const fs::path& folder : candidates) {
        const int lock = OpenFolder(folder);
        // A folder that cannot be opened is skipped without a warning.
        if (lock < 0)
            continue;
        // A build that is still running holds its lock; a killed one held it no longer.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            // A folder with previous in it holds old files of the target and is only reported,
            // never removed.
            if (fs::exists(folder / kPreviousFolderName, error)) {
                warnings.push_back("kept " + folder.string() + ": it holds previous files of " + target.string() +
                                   " from a build stopped while it replaced them");
            } else if (fs::remove_all(folder, error); error) {
                warnings.push_back("cannot remove " + folder.string() +
                                   ", left by an interrupted build: " + error.message());
            } else {
                warnings.push_back("removed " + folder.string() + ", left by an interrupted build");
            }
        }
        ::close(lock);
    }
}

std::string CheckTargetFiles(const fs::path& target, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        std::error_code error;
        // symlink_status looks at the name itself: a link to a folder, a file or a missing name
        // all pass; only a real folder is refused.
        if (fs::is_directory(fs::symlink_status(target / name, error)))
            return (target / name).string() + " is a folder; the collection needs a file of that name there";
    }
    return {};
}

void RenameInPlace(const fs::path& from, const fs::path& to, std::error_code& error)
{
    fs::rename(from, to, error);
}

SwitchResult SwitchIntoTarget(const fs::path& staging, const fs::path& target, const std::vector<std::string>& names,
                              const RenameFunction& rename, const std::vector<std::string>& retired)
{
    // The names first, then each retired name not among them, so no file is moved aside twice.
    std::vector<std::string> asideNames = names;
    for (const std::string& name : retired)
        if (!Contains(names, name))
            asideNames.push_back(name);
    if (std::string error = CheckTargetFiles(target, asideNames); !error.empty())
        return {error};
    const fs::path previous = staging / kPreviousFolderName;
    std::error_code error;
    if (fs::create_directory(previous, error); error)
        return {"cannot create " + previous.string() + ": " + error.message()};

    std::vector<std::string> movedAside;
    std::vector<std::string> movedIn;
    std::string failure;
    for (const std::string& name : asideNames) {
        // A name the target lacks is not moved; with symlink_status a link counts as present and
        // moves as itself, not its destination.
        if (!fs::exists(fs::symlink_status(target / name, error)))
            continue;
        if (rename(target / name, previous / name, error); error) {
            failure = "cannot move the previous " + name + " of " + target.string() + " aside: " + error.message();
            break;
        }
        movedAside.push_back(name);
    }
    // The loop stops at the first failure, leaving movedIn with exactly the names already in
    // place.
    for (size_t i = 0; i < names.size() && failure.empty(); ++i) {
        if (rename(staging / names[i], target / names[i], error); error)
            failure = "cannot move " + names[i] + " into " + target.string() + ": " + error.message();
        else
            movedIn.push_back(names[i]);
    }
    if (failure.empty())
        return {};

    // Put the target back as it was: new files without a previous one go, previous files
    // return over the new ones.
    std::string stuck;
    // Example: names {a, b, c}, the target had only b; b is moved aside, a and b move in, c fails.
    // This loop removes the new a, which has no previous one; the next loop renames the old b back
    // over the new b.
    for (const std::string& name : movedIn)
        if (!Contains(movedAside, name) && (fs::remove(target / name, error), error))
            stuck += " " + name;
    // Every name moved aside goes back, retired ones and those whose new file never moved in
    // included.
    for (const std::string& name : movedAside)
        if (rename(previous / name, target / name, error); error)
            stuck += " " + name;
    if (stuck.empty())
        return {failure};
    return {failure + "; putting back the previous files failed as well (" + stuck.substr(1) + "): " + target.string() +
                " holds a part of the new collection, and its previous files are in " + previous.string(),
            true};
}

std::string TakeSwitchResult(const SwitchResult& switched, StagingFolder& staging, bool& targetMixed)
{
    // targetMixed is only set here, never cleared.
    if (switched.targetMixed) {
        staging.Keep();
        targetMixed = true;
    }
    return switched.error;
}

}  // namespace varo::build
