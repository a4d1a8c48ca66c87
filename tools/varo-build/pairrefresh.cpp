#include "tools/varo-build/pairrefresh.h"

#include "engine/index.h"
#include "tools/varo-build/interruption.h"
#include "tools/varo-build/staging.h"
#include "tools/writer/pairfilewriter.h"
#include "tools/writer/textsetwriter.h"

#include <vector>

namespace varo::build {

namespace fs = std::filesystem;

namespace {

constexpr int kKinds[] = {INDEX_FULL_TEXT, INDEX_MAIN_TEXT, INDEX_ANNOTATIONS};

bool HasIndexFiles(const fs::path& data, int kind)
{
    std::error_code error;
    return fs::is_regular_file(data / writer::IndexHeaderName(kTextSetName, kind), error) &&
           fs::is_regular_file(data / writer::PostingFileName(kTextSetName, kind), error);
}

void Report(IBuildProgress* progress, std::string_view phase, double done)
{
    if (progress != nullptr)
        progress->Report(phase, done);
}

}  // namespace

std::string RefreshPairFiles(const fs::path& given, IBuildProgress* progress, BuildSummary& summary)
{
    summary = {};
    const fs::path data = fs::absolute(given).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(data, error))
        return data.string() + " is not a folder";
    if (!HasIndexFiles(data, INDEX_FULL_TEXT))
        return data.string() + " holds no collection: " + writer::IndexHeaderName(kTextSetName, INDEX_FULL_TEXT) +
               " and " + writer::PostingFileName(kTextSetName, INDEX_FULL_TEXT) + " are needed";
    std::vector<int> kinds;
    for (int kind : kKinds) {
        if (HasIndexFiles(data, kind))
            kinds.push_back(kind);
        else
            summary.warnings.push_back("no index files " + writer::IndexHeaderName(kTextSetName, kind) +
                                       ": that index gets no pair files");
    }
    std::vector<std::string> names;
    for (int kind : kinds)
        for (uint32_t gap = 0; gap <= kMaxPairGap; ++gap)
            names.push_back(writer::PairFileName(kTextSetName, kind, gap));
    if (std::string failure = CheckTargetFiles(data, names); !failure.empty())
        return failure;

    RemoveStaleStagingFolders(data, summary.warnings);
    std::unique_ptr<StagingFolder> staging;
    if (std::string failure = StagingFolder::Create(data, staging); !failure.empty())
        return failure;
    const double share = 1.0 / static_cast<double>(names.size());
    size_t step = 0;
    for (int kind : kinds)
        for (uint32_t gap = 0; gap <= kMaxPairGap; ++gap, ++step) {
            const std::string& name = names[step];
            const std::string phase = "pairing " + name;
            const double start = share * static_cast<double>(step);
            Report(progress, phase, start);
            writer::PairFileOptions options;
            options.gap = gap;
            if (std::string failure =
                    writer::WritePairFile(data / writer::IndexHeaderName(kTextSetName, kind),
                                          data / writer::PostingFileName(kTextSetName, kind), staging->Path() / name,
                                          options, [&](double done) { Report(progress, phase, start + share * done); });
                !failure.empty())
                return name + ": " + failure;
        }
    BuildInterruption::Commit();
    if (std::string failure = TakeSwitchResult(SwitchIntoTarget(staging->Path(), data, names, RenameInPlace), *staging,
                                               summary.targetMixed);
        !failure.empty())
        return failure;
    Report(progress, "done", 1);
    for (const std::string& name : names)
        summary.files.push_back({name, static_cast<uint64_t>(fs::file_size(data / name, error))});
    return {};
}

}  // namespace varo::build
