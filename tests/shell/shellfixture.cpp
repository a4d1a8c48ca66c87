/*
 * Builds the collection that the shell tests search, opens main windows on it, and supplies
 * helpers that drive input into those windows. WriteShellCollection passes the volume list below
 * to WriteVolumes and throws when WriteVolumes reports a problem. OpenFrame isolates the settings
 * store, points every panel folder at the collection, runs the first display and returns the
 * window shown and active. TypeText and OnNextModal act on widgets the tests reach. SearchAndOpen
 * chains a typed search with making its first result current.
 */
#include "tests/shell/shellfixture.h"

#include "panel/widgets/sortlistctrl.h"
#include "text/codeconverter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace varo::test {

namespace {

std::vector<VolumeSpec> Volumes()
{
    // 國風 gets 105 pages of one line each, and its first page repeats that line three times, giving
    // 詩 and 云 three hits there; the number in each entry is the volume's first page label, as 小雅's
    // labels 5..7 show.
    std::vector<std::u32string> guofeng(105, U"詩之云");
    guofeng[0] = U"詩之云詩之云詩之云";
    return {
        {u"詩部", u"詩經", u"國風", 1, guofeng},
        {u"詩部", u"詩經", u"小雅", 5, {U"鹿鳴", U"四牡", U"皇華"}},
        {u"詩部", u"楚辭", u"離騷", 1, {U"離騷一", U"離騷二"}},
        {u"史部", u"史記", u"本紀", 1, {U"本紀一", U"本紀二"}},
    };
}

// An empty complaint means success; any other text is thrown as a std::runtime_error.
void Require(const std::string& complaint)
{
    if (!complaint.empty())
        throw std::runtime_error(complaint);
}

}  // namespace

void WriteShellCollection(const std::filesystem::path& folder)
{
    Require(WriteVolumes(folder, Volumes()));
}

QString ToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

void IsolateSettings()
{
    // Removed when the test program ends.
    static QTemporaryDir folder;
    // One static folder serves every call, so windows opened one after another in the same test
    // program read what the earlier ones stored.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

void OnNextModal(const std::function<void(QWidget*)>& action)
{
    // The parentless timer polls every 10 ms until a modal widget is active, so it can be armed
    // before the call that opens the dialog and still act while that dialog's loop runs.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            action(modal);
            if (modal->isVisible())
                modal->close();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

void TypeText(QWidget* widget, const QString& text)
{
    for (QChar unit : text) {
        // Sends one press and one release for each UTF-16 unit, carrying the character as event
        // text with Qt::Key_unknown.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(unit), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(unit), Qt::NoModifier);
    }
}

std::unique_ptr<CMainFrame> OpenFrame(const std::filesystem::path& folder, const std::filesystem::path& program)
{
    IsolateSettings();
    FrameFoldersTag folders;
    const std::u16string native = CCodeConverter::Utf8ToUtf16(folder.string());
    folders.panel = {native, native, native};
    // Without a program folder, this falls back to a path inside the collection folder that is
    // never created.
    folders.program = ToQString(program.empty() ? folder / "no-program-here" : program);
    auto frame = std::make_unique<CMainFrame>(folders);
    frame->OnInitialUpdate();
    frame->resize(1000, 700);
    frame->show();
    frame->activateWindow();
    // A window that never becomes active only gives a warning, and the frame is returned anyway.
    if (!QTest::qWaitForWindowActive(frame.get()))
        qWarning("the main window did not become active");
    return frame;
}

void SearchAndOpen(CMainFrame& frame, const QString& keywords)
{
    PanelControl<QTabWidget>(frame, IDC_TABS)->setCurrentIndex(kSearchTab);
    QLineEdit* field = frame.LeftForm()->QueryInput()->Field();
    field->clear();
    TypeText(field, keywords);
    QTest::mouseClick(PanelControl<QPushButton>(frame, IDC_SEARCH), Qt::LeftButton);
    CSortListCtrl* results = frame.LeftForm()->ResultList();
    // Making the first row current opens its page, and Idle then lets the pending updates run
    // before the caller checks anything.
    results->setCurrentItem(results->topLevelItem(0));
    Idle();
}

}  // namespace varo::test
