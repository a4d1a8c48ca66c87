#include "shell/settingslist.h"

#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

namespace varo::shell {

namespace {

// Long enough for another window's merge and write, short enough not to freeze this one when
// a lock is left behind by a program that died (QLockFile takes it over once it is stale).
constexpr int kLockWaitMilliseconds = 5000;

}  // namespace

SettingsUpdate UpdateSettingsLocked(const std::function<bool(QSettings&)>& merge)
{
    const auto settings = OpenSettings();
    const QString file = settings->fileName();
    // The folder of a first start, which QSettings would make only when it writes.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSettings takes "<file>.lock" itself while it writes the file; this lock is another,
    // held over the read, the merge and the write together.
    QLockFile lock(file + QStringLiteral(".lists-lock"));
    if (!lock.tryLock(kLockWaitMilliseconds))
        return SettingsUpdate::Failed;
    settings->sync();  // what other windows wrote since this process last read the file
    if (!merge(*settings))
        return SettingsUpdate::Refused;
    settings->sync();
    return settings->status() == QSettings::NoError ? SettingsUpdate::Written : SettingsUpdate::Failed;
}

QString SettingsFileName()
{
    return OpenSettings()->fileName();
}

std::vector<std::u16string> StoredLines(const QSettings& settings, const QString& key)
{
    std::vector<std::u16string> lines;
    for (const QString& line : settings.value(key).toStringList())
        lines.push_back(line.toStdU16String());
    return lines;
}

void SetLines(QSettings& settings, const QString& key, const std::vector<std::u16string>& lines)
{
    QStringList list;
    for (const std::u16string& line : lines)
        list << QString::fromStdU16String(line);
    settings.setValue(key, list);
}

}  // namespace varo::shell
