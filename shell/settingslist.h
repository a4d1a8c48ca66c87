#pragma once
// Lists kept in the settings store (the bookmarks, the search history) that several windows
// change at once: each window is a program of its own and writes a list whole. Before it
// writes, a window takes a lock beside the settings file, reads the list as it is stored now and
// merges its own changes into it, so that no window writes over what another wrote since.

#include <QSettings>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace varo::shell {

/// What became of a locked update of the settings store.
enum class SettingsUpdate {
    Written,  // the store took what the merge set
    Refused,  // the merge chose to write nothing (a list this program may not write over)
    Failed,   // the lock could not be had, or the file could not be written
};

/// Takes the lock of the settings file (waiting a few seconds at most for another window),
/// brings the settings up to date with the file and lets merge read the stored list and set
/// the merged one; then writes the file. merge answers false to write nothing.
SettingsUpdate UpdateSettingsLocked(const std::function<bool(QSettings&)>& merge);

/// The settings file, for messages that name it.
QString SettingsFileName();

/// The lines stored under key as a list of strings, and the lines set under key.
std::vector<std::u16string> StoredLines(const QSettings& settings, const QString& key);
void SetLines(QSettings& settings, const QString& key, const std::vector<std::u16string>& lines);

}  // namespace varo::shell
