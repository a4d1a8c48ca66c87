// Reading for a long time: zoom that reflows and is kept, find in the page with its bar, and
// the hit the hit commands move to marked in a colour of its own.
#include "panel/widgets/leftform.h"
#include "panel/widgets/sortlistctrl.h"
#include "shell/commandids.h"
#include "shell/findbar.h"
#include "shell/settings.h"
#include "shell/varoview.h"
#include "tests/shell/shellfixture.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace varo::shell;
using varo::test::OpenFrame;
using varo::test::SearchAndOpen;
using varo::test::TempDir;

namespace {

// Two passes are made so that events posted while the first pass runs are handled as well.
void Idle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

template <typename Control>
Control* PanelControl(CMainFrame& frame, int id)
{
    // Controls are found by the object name that IdName gives each id; qFatal ends the run when
    // one is missing, so no test goes on with a null control.
    auto* control = frame.LeftForm()->findChild<Control*>(IdName(id));
    if (control == nullptr)
        qFatal("no control %d", id);
    return control;
}

// Finds a status-bar label by its object name and returns its text.
QString StatusLabel(CMainFrame& frame, const char* name)
{
    return frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Sends a vertical wheel turn with Ctrl held; 120 is one notch, and its sign gives the direction.
// sendEvent delivers it at once, so the zoom can be checked on the next line.
void CtrlWheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(10, 10), widget->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

QString TextAt(const CVaroView& view, int position, int length)
{
    // Selects length positions from position and returns what they cover, so a test can check the
    // text under a hit range.
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

}  // namespace

class ReadingTest : public QObject {
    Q_OBJECT

private slots:
    // Settings are isolated and the collection is written once; tests that need special pages
    // write them into a TempDir of their own.
    void initTestCase()
    {
        varo::test::IsolateSettings();
        varo::test::WriteShellCollection(m_dir.Path());
    }

    // Clearing the store keeps a zoom level or font saved by one test from carrying into the next.
    void init() { OpenSettings()->clear(); }

    // A page in a table as the template writes it: at 200 % its text takes more lines, the
    // table still spans no more than the view, and the page file keeps its bytes.
    void zoom_reflowsTheTextToTheViewsWidth()
    {
        TempDir dir;
        // Eighty characters in an 80-pixel cell, with the charset declared in the page.
        const std::string page =
            "<html><head><meta charset=\"utf-8\"></head><BODY><TABLE border=1 width=635><tr><TD width=80>" +
            QString(80, QChar(u'詩')).toStdString() + "</TD><TD width=450>卷</TD></tr></table></BODY></html>";
        const std::filesystem::path file = dir.Path() / "page.html";
        // The page is written in binary mode, so the byte comparison at the end shows that zooming
        // never rewrites the file.
        std::ofstream(file, std::ios::binary) << page;
        CVaroView view;
        view.resize(800, 600);
        view.show();
        view.Navigate(varo::test::ToQString(file));
        auto* table = qobject_cast<QTextTable*>(view.document()->rootFrame()->childFrames().value(0));
        QVERIFY(table != nullptr);
        const QTextBlock block = table->cellAt(0, 0).firstCursorPosition().block();
        // Line count at 100 %, the baseline for both zoom levels.
        const int lines = block.layout()->lineCount();
        const auto tableWidth = [&] { return view.document()->documentLayout()->frameBoundingRect(table).width(); };

        view.SetZoomPercent(200);
        Idle();
        QCOMPARE(view.ZoomPercent(), 200);
        QVERIFY(block.layout()->lineCount() > lines);
        QVERIFY(tableWidth() <= view.viewport()->width());
        view.SetZoomPercent(50);
        Idle();
        QVERIFY(block.layout()->lineCount() < lines);
        QVERIFY(tableWidth() <= view.viewport()->width());

        std::ostringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        QCOMPARE(bytes.str(), page);
    }

    void zoom_keysWheelAndStatusBar_andTheLevelIsKept()
    {
        {
            auto frame = OpenFrame(m_dir.Path());
            CVaroView* view = frame->GetRightPane();
            // A fresh start shows 100 % in the status bar.
            QCOMPARE(StatusLabel(*frame, "ZoomLevel"), QStringLiteral("倍率 100%"));
            view->setFocus();
            // Ctrl+Plus goes from 100 to 110; two Ctrl+Minus presses go 110, 100, 90.
            QTest::keyClick(frame.get(), Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(view->ZoomPercent(), 110);
            QTest::keyClick(frame.get(), Qt::Key_Minus, Qt::ControlModifier);
            QTest::keyClick(frame.get(), Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(view->ZoomPercent(), 90);
            Idle();  // the update pass enables 元の大きさ
            QTest::keyClick(frame.get(), Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(view->ZoomPercent(), 100);
            // The wheel turned away from the reader enlarges.
            CtrlWheel(view->viewport(), 120);
            CtrlWheel(view->viewport(), 120);
            QCOMPARE(view->ZoomPercent(), 125);
            CtrlWheel(view->viewport(), -120);
            QCOMPARE(view->ZoomPercent(), 110);
            // Two zoom-in commands from 110 go to 125 and then 150, which the status label shows
            // after the update pass.
            frame->RunCommand(ID_VIEW_ZOOM_IN);
            frame->RunCommand(ID_VIEW_ZOOM_IN);
            Idle();
            QCOMPARE(StatusLabel(*frame, "ZoomLevel"), QStringLiteral("倍率 150%"));
        }
        // The second frame restores the 150 % the first one left.
        auto frame = OpenFrame(m_dir.Path());
        frame->RestoreState();
        QCOMPARE(frame->GetRightPane()->ZoomPercent(), 150);
        // A level the store should not hold comes back within the range.
        OpenSettings()->setValue(QStringLiteral("MainFrame/Zoom"), QStringLiteral("9999"));
        frame->RestoreState();
        QCOMPARE(frame->GetRightPane()->ZoomPercent(), varo::CReadingZoom::kMaximumPercent);
        Idle();
        QVERIFY(!frame->Action(ID_VIEW_ZOOM_IN)->isEnabled());
    }

    void findBar_countsStepsWithEnterAndClosesWithEsc()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        QVERIFY(!frame->Action(ID_EDIT_FIND)->isEnabled());  // nothing shown yet
        SearchAndOpen(*frame, QStringLiteral("云"));
        // The page must hold 之 at least three times, so that stepping forward, stepping back and
        // wrapping can all be seen.
        const int pageMatches = static_cast<int>(view->toPlainText().count(QChar(u'之')));
        QVERIFY(pageMatches >= 3);
        const QString all = QString::number(pageMatches);

        // Ctrl+F shows the bar with its field focused. Typing moves to the first match, so the
        // count reads "1 / N".
        QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
        CFindBar* bar = view->FindBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->Field()->hasFocus());
        varo::test::TypeText(bar->Field(), QStringLiteral("之"));
        auto* count = bar->findChild<QLabel*>(QStringLiteral("FindCount"));
        QCOMPARE(count->text(), QStringLiteral("1 / ") + all);
        // Return steps forward; two Shift+Return presses go from 2 to 1 and then wrap to N.
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        QCOMPARE(count->text(), QStringLiteral("2 / ") + all);
        QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(count->text(), all + QStringLiteral(" / ") + all);  // wraps around
        // Every match is marked, the current one in its own colour.
        const auto marks = view->extraSelections();
        int current = 0;
        for (const auto& mark : marks) {
            if (mark.format.background().color() == CVaroView::kCurrentFindMatchColour) {
                ++current;
                QCOMPARE(mark.cursor.selectedText(), QStringLiteral("之"));
            }
        }
        QCOMPARE(current, 1);
        QVERIFY(marks.size() >= pageMatches);

        bar->Field()->clear();
        varo::test::TypeText(bar->Field(), QStringLiteral("鹿"));
        // A word with no match shows 0 / 0, and the field gets a style sheet.
        QCOMPARE(count->text(), QStringLiteral("0 / 0"));
        QVERIFY(!bar->Field()->styleSheet().isEmpty());

        // Escape hides the bar, drops its matches and gives the focus back to the page view.
        QTest::keyClick(bar->Field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(view->PageFind().Count(), 0u);
        QVERIFY(view->hasFocus());
    }

    // The page of 國風 1 holds 云 three times: F3 and Alt+F3 move the own colour from hit to
    // hit, and the status bar counts them.
    void currentHit_hasAColourOfItsOwn()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        SearchAndOpen(*frame, QStringLiteral("云"));
        // CurrentHit is a pair of a start position and a length; the first hit is one character
        // long.
        const auto first = view->CurrentHit();
        QCOMPARE(first.second, 1);
        QCOMPARE(TextAt(*view, first.first, first.second), QStringLiteral("云"));
        QTest::keyClick(frame.get(), Qt::Key_F3);
        Idle();
        const auto second = view->CurrentHit();
        // F3 moves to a later hit, and the status bar counts it as the second.
        QVERIFY(second.first > first.first);
        QCOMPARE(TextAt(*view, second.first, second.second), QStringLiteral("云"));
        QVERIFY(StatusLabel(*frame, "ReaderPosition").contains(QStringLiteral("検索結果 2 / ")));
        // Exactly one mark has the current-hit colour, and it starts at the second hit.
        int own = 0;
        for (const auto& mark : view->extraSelections()) {
            if (mark.format.background().color() == CVaroView::kCurrentHitColour) {
                ++own;
                QCOMPARE(mark.cursor.selectionStart(), second.first);
            }
        }
        QCOMPARE(own, 1);
        // Alt+F3 returns to exactly the first hit.
        QTest::keyClick(frame.get(), Qt::Key_F3, Qt::AltModifier);
        Idle();
        QCOMPARE(view->CurrentHit(), first);
    }

    // The reader's font and size for the pages come back at the next start; the zoom goes on
    // scaling the size chosen.
    void readingFont_isChosenInTheViewMenuAndKept()
    {
        {
            auto frame = OpenFrame(m_dir.Path());
            CVaroView* view = frame->GetRightPane();
            QCOMPARE(view->ReadingFont().family(), QStringLiteral("Noto Serif CJK TC"));
            // The callback picks 18-point Noto Sans CJK JP and accepts the dialog, so the font
            // command runs without a reader.
            varo::test::OnNextModal([](QWidget* dialog) {
                auto* fonts = qobject_cast<QFontDialog*>(dialog);
                QVERIFY(fonts != nullptr);
                fonts->setCurrentFont(QFont(QStringLiteral("Noto Sans CJK JP"), 18));
                fonts->accept();
            });
            frame->RunCommand(ID_VIEW_FONT);
            QCOMPARE(view->ReadingFont().family(), QStringLiteral("Noto Sans CJK JP"));
            QCOMPARE(view->document()->defaultFont().pointSizeF(), 18.0);
            // Zoom scales the chosen size: 18 points at 110 % gives 19.8.
            view->ZoomIn();  // 110 %
            QCOMPARE(view->document()->defaultFont().pointSizeF(), 18 * 1.1);
            // The fonts that cover what the chosen one lacks stay behind it.
            QVERIFY(view->document()->defaultFont().families().contains(QStringLiteral("HanaMinB")));
        }
        // The second frame restores the family and the 18-point size, not the zoomed size.
        auto frame = OpenFrame(m_dir.Path());
        frame->RestoreState();
        QCOMPARE(frame->GetRightPane()->ReadingFont().family(), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(frame->GetRightPane()->ReadingFont().pointSizeF(), 18.0);
    }

    // A hit is every piece of it: 詩*云 on 詩之云 marks 詩 and 云 as the one current hit, and
    // hits that touch (悠 in 悠悠) are marked one at a time.
    void currentHit_isEveryPieceOfOneHit()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        // 詩*云 gives three hits; the current one has two pieces, 詩 and 云, and both carry the
        // current-hit colour.
        SearchAndOpen(*frame, QStringLiteral("詩*云"));
        QVERIFY(StatusLabel(*frame, "ReaderPosition").contains(QStringLiteral("検索結果 1 / 3")));
        QCOMPARE(view->CurrentHitPieces().size(), size_t{2});
        QCOMPARE(TextAt(*view, view->CurrentHitPieces()[0].first, view->CurrentHitPieces()[0].second),
                 QStringLiteral("詩"));
        QCOMPARE(TextAt(*view, view->CurrentHitPieces()[1].first, view->CurrentHitPieces()[1].second),
                 QStringLiteral("云"));
        int own = 0;
        for (const auto& mark : view->extraSelections())
            own += mark.format.background().color() == CVaroView::kCurrentHitColour ? 1 : 0;
        QCOMPARE(own, 2);

        TempDir pages;
        const std::filesystem::path path = pages.Path() / "touching.html";
        const std::string hit = "<b style='color:red;background:#D9D9D9;'>悠</b>";
        // Two anchors, 0000 and 0001, each stand right before a 悠 marked as a hit, so the two hits
        // touch.
        std::ofstream(path) << "<html><body><p>知我者<a name=\"0000\"></a>" << hit << "<a name=\"0001\"></a>" << hit
                            << "蒼天</p></body></html>";
        for (int anchor = 0; anchor < 2; ++anchor) {
            // Each anchor must give a single one-character piece on its own 悠.
            view->NavigateToHit(path.u16string(), anchor == 0 ? u"0000" : u"0001", 1);
            QCOMPARE(view->CurrentHitPieces().size(), size_t{1});
            QCOMPARE(view->CurrentHit().second, 1);
            QCOMPARE(TextAt(*view, view->CurrentHit().first, 1), QStringLiteral("悠"));
            // The anchor's 悠 lies 1 + anchor places after 者: one for the first, two for the
            // second, with the first 悠 between.
            QCOMPARE(TextAt(*view, view->CurrentHit().first - 1 - anchor, 1), QStringLiteral("者"));
        }
    }

    // The page and volume commands have keys of their own; Page Down alone still scrolls.
    void pageAndVolumeKeys_turnPagesAndVolumes()
    {
        auto frame = OpenFrame(m_dir.Path());
        frame->LeftForm()->SelectContentsSlot(4);  // 小雅, labels 5 to 7
        Idle();
        CVaroView* view = frame->GetRightPane();
        view->setFocus();
        const auto shown = [view] { return view->toPlainText(); };
        QVERIFY(shown().contains(varo::test::kXiaoyaPages[0]));
        // Ctrl+Page Down turns to the next page and Ctrl+Page Up back to the first.
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
        Idle();
        QVERIFY(shown().contains(varo::test::kXiaoyaPages[1]));
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ControlModifier);
        Idle();
        QVERIFY(shown().contains(varo::test::kXiaoyaPages[0]));
        // With Shift held as well, the keys turn volumes: forward shows 離騷一, and back shows the
        // first 小雅 page again.
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
        QVERIFY(shown().contains(QStringLiteral("離騷一")));
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
        Idle();
        QVERIFY(shown().contains(varo::test::kXiaoyaPages[0]));
    }

private:
    // Written once in initTestCase and used by every test.
    TempDir m_dir;
};

QTEST_MAIN(ReadingTest)
#include "reading_test.moc"
