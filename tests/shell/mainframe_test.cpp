// The main window on a small collection: start-up state, a whole search, volumes and pages,
// the panel's column, shutdown and the messages.
#include "panel/widgets/leftform.h"
#include "shell/commandids.h"
#include "shell/messagebox.h"
#include "shell/settings.h"
#include "shell/st_splitterwnd.h"
#include "shell/varoview.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace varo::shell;
using varo::test::Idle;
using varo::test::OnNextModal;
using varo::test::OpenFrame;
using varo::test::PanelControl;
using varo::test::TempDir;

namespace {

// Every enabled-state check in this file goes through this helper, so Idle always runs before the
// action is read. An action read without it could show the state from before the last command.
bool Enabled(CMainFrame& frame, int id)
{
    Idle();
    return frame.Action(id)->isEnabled();
}

// Cuts the location at the first '#', so "…/windows1.html#0003" gives "…/windows1.html". With no
// '#', indexOf returns -1 and left(-1) returns the whole string, so "about:blank" comes back
// unchanged.
QString LocationFile(const CVaroView& view)
{
    const QString location = view.GetLocationURL();
    return location.left(location.indexOf(QLatin1Char('#')));
}

// Reads the first four columns of one top-level row. The row must be below topLevelItemCount,
// because topLevelItem gives null past the end and text() would then dereference it.
QStringList RowTexts(const CSortListCtrl& list, int row)
{
    QStringList texts;
    for (int column = 0; column < 4; ++column)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

// The search tab is selected first because the search button is hidden while the contents tab
// shows. The field is cleared so the typed keywords replace any earlier query rather than extend
// it.
void Search(CMainFrame& frame, const QString& keywords)
{
    PanelControl<QTabWidget>(frame, IDC_TABS)->setCurrentIndex(kSearchTab);
    QLineEdit* field = frame.LeftForm()->QueryInput()->Field();
    field->clear();
    varo::test::TypeText(field, keywords);
    QTest::mouseClick(PanelControl<QPushButton>(frame, IDC_SEARCH), Qt::LeftButton);
}

}  // namespace

// Each test opens its own frame over the one collection in m_dir. All of them share the isolated
// settings and the message list.
class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test. Settings are isolated before any frame reads them, and the
    // collection is written once for all tests.
    void initTestCase()
    {
        varo::test::IsolateSettings();
        varo::test::WriteShellCollection(m_dir.Path());
    }

    // Message boxes are routed into m_messages, which starts empty for every test. Tests compare
    // its whole contents, so texts from an earlier test would break the comparison.
    void init()
    {
        m_messages.clear();
        SetMessageBoxInterceptor([this](const QString& text) { m_messages << text; });
    }

    // An empty interceptor lets ShowMessageBox open a real box again; the message-box test depends
    // on that.
    void cleanup() { SetMessageBoxInterceptor({}); }

    // At start nothing is shown yet, so the commands that need a page, a hit or a volume are
    // checked as disabled. The application-level commands stay enabled.
    void startUp_showsTheContentsTabWithMovingCommandsDisabled()
    {
        auto frame = OpenFrame(m_dir.Path());
        QCOMPARE(frame->windowTitle(), QStringLiteral("Orvane--Kestrine(Velloran)"));
        auto* tabs = PanelControl<QTabWidget>(*frame, IDC_TABS);
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral("目録"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("検索"));
        QCOMPARE(tabs->tabText(kKwicTab), QStringLiteral("用例"));
        QCOMPARE(tabs->tabText(kStatisticsTab), QStringLiteral("分布"));
        QCOMPARE(tabs->currentIndex(), kContentsTab);
        QVERIFY(frame->LeftForm()->ContentsTree()->isVisible());
        QVERIFY(!frame->LeftForm()->ResultList()->isVisible());
        QVERIFY(!PanelControl<QPushButton>(*frame, IDC_SEARCH)->isVisible());
        // The written collection has two top-level entries in the contents tree.
        QCOMPARE(frame->LeftForm()->ContentsTree()->topLevelItemCount(), 2);
        QCOMPARE(frame->GetRightPane()->GetLocationURL(), QStringLiteral("about:blank"));
        // 260 is the panel width the splitter starts with when nothing else sets it.
        QCOMPARE(frame->Splitter()->sizes().first(), 260);

        for (int id : {ID_PREVIOUS_PAGE, ID_NEXT_PAGE, ID_PREVIOUS_VOLUME, ID_NEXT_VOLUME, ID_PREVIOUS_HIT, ID_NEXT_HIT,
                       ID_EDIT_COPY, ID_EDIT_SELECT_ALL, ID_FILE_PRINT, ID_FILE_PRINT_SETUP})
            QVERIFY2(!Enabled(*frame, id), qPrintable(IdName(id)));
        for (int id : {ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_SHOW_ALL, ID_APP_ABOUT, ID_HELP})
            QVERIFY2(Enabled(*frame, id), qPrintable(IdName(id)));
        QVERIFY(frame->Action(ID_VIEW_TOOLBAR)->isChecked());
        QVERIFY(frame->Action(ID_VIEW_STATUS_BAR)->isChecked());  // the status bar shows
    }

    // Each menu item is rendered as its text, '=' and its objectName, and a separator as '-'. This
    // way both the caption and the command id of every entry are compared in order.
    void menusAndToolBar_followTheCommandTable()
    {
        auto frame = OpenFrame(m_dir.Path());
        QStringList menus;
        for (QAction* menu : frame->menuBar()->actions()) {
            QStringList items;
            for (QAction* item : menu->menu()->actions())
                items << (item->isSeparator() ? QStringLiteral("-")
                                              : item->text() + QLatin1Char('=') + item->objectName());
            menus << menu->text() + QStringLiteral(": ") + items.join(QLatin1Char(' '));
        }
        QCOMPARE(
            menus,
            QStringList({
                QStringLiteral("ファイル(&F): 印刷設定(&S)=32776 印刷(&P)=32777 プリンターを選んで印刷(&R)...=57607 - "
                               "終了(&X)=57665"),
                // The reader's commands follow the specified ones, after a separator.
                QStringLiteral("編集(&E): コピー(&C)=57634 すべて選択(&Q)=32778 - 頁内検索(&F)...=33001"),
                QStringLiteral("表示(&V): ツールバー(&T)=59392 状態バー(&S)=59393 全表示(&p)=32774 - 縦書き(&V)=33050 "
                               "拡大(&I)=33010 縮小(&O)=33011 元の大きさ(&R)=33012 本文のフォント(&N)...=33013 - "
                               "戻る(&B)=33020 進む(&W)=33021 - "
                               "前回の続きから開く(&C)=33040"),
                QStringLiteral("一覧(&L): 上の頁へ(&P)=32780 次の頁へ(&N)=32781 - 上の巻へ=32791 次の巻へ=32790 - "
                               "上の検索結果=32805 次の検索結果=32806"),
                QStringLiteral("しおり(&B): しおりを付ける(&D)=33030 しおりの一覧(&L)...=33031"),
                QStringLiteral("ヘルプ(&H): バージョン(&A)...=57664 ヘルプ=32798"),
            }));
        // Buttons by their tooltips, the slider and the page indicator by their ids.
        QStringList buttons;
        // Separators render as '-', tool buttons by their tooltip, and any other widget by its
        // objectName. The last two entries, 101 and 102, are the slider and the page indicator.
        for (QAction* button : frame->ToolBar()->actions()) {
            QWidget* control = frame->ToolBar()->widgetForAction(button);
            buttons << (button->isSeparator()                            ? QStringLiteral("-")
                        : qobject_cast<QToolButton*>(control) != nullptr ? button->toolTip()
                                                                         : control->objectName());
        }
        QCOMPARE(buttons.join(QLatin1Char(' ')),
                 QStringLiteral("すべて選択 コピー - 印刷 - 上の巻へ 上の頁 次の頁 次の巻へ - "
                                "上の検索結果 次の検索結果 - 情報 - 101 102"));
        // Copy has two shortcuts, and their order in the list is part of the comparison.
        QCOMPARE(frame->Action(ID_EDIT_COPY)->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    }

    // The search finds 105 pages with 100 rows per list page. That gives two list pages: the first
    // holds 100 rows and the second 105 - 100 = 5.
    void search_listsPagesOfResultsAndWalksTheHits()
    {
        auto frame = OpenFrame(m_dir.Path());
        CSortListCtrl* results = frame->LeftForm()->ResultList();
        CVaroView* view = frame->GetRightPane();
        // With the ideographic space kept, 詩　云 would be the one term 詩云, which no page holds.
        Search(*frame, QStringLiteral("詩　云"));
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_SUMMARY)->text(),
                 QStringLiteral("全部で 105 頁で、214 箇所でした。"));
        QCOMPARE(results->topLevelItemCount(), 100);
        QCOMPARE(RowTexts(*results, 0), QStringList({"詩部", "詩經", "國風", "1"}));
        auto* previous = PanelControl<QPushButton>(*frame, IDC_PREVIOUS_LIST_PAGE);
        auto* next = PanelControl<QPushButton>(*frame, IDC_NEXT_LIST_PAGE);
        auto* pageBox = PanelControl<QLineEdit>(*frame, IDC_PAGE_BOX);
        QVERIFY(next->isVisible() && next->isEnabled() && !previous->isEnabled());
        QCOMPARE(pageBox->text(), QStringLiteral("1"));
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_PAGE_COUNT)->text(), QStringLiteral("/2"));

        // After moving to list page 2, its first row is result 101. Next is disabled there and
        // previous is enabled.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(results->topLevelItemCount(), 5);
        QCOMPARE(results->topLevelItem(0)->text(3), QStringLiteral("101"));
        QVERIFY(!next->isEnabled() && previous->isEnabled());
        // The number typed is taken on Enter: one outside the list pages is put back, selected.
        pageBox->setFocus();
        pageBox->selectAll();
        QTest::keyClicks(pageBox, QStringLiteral("3"));
        QCOMPARE(pageBox->text(), QStringLiteral("3"));
        // 3 is past the two list pages, so Enter puts back the current page number 2 and selects
        // it.
        QTest::keyClick(pageBox, Qt::Key_Return);
        QCOMPARE(pageBox->text(), QStringLiteral("2"));
        QCOMPARE(pageBox->selectedText(), QStringLiteral("2"));
        // A pause in typing takes the number as well.
        QTest::keyClicks(pageBox, QStringLiteral("1"));
        QCOMPARE(results->topLevelItemCount(), 5);
        QTRY_COMPARE(results->topLevelItemCount(), 100);

        // Choosing a row opens its result file at anchor 0000, the first hit. Previous-hit is
        // therefore disabled.
        results->setCurrentItem(results->topLevelItem(0));
        const QString file = LocationFile(*view);
        QCOMPARE(view->GetLocationURL(), file + QStringLiteral("#0000"));
        // The result files alternate between these two names, which is why rows 1 and 2 below land
        // in different files.
        QVERIFY(QStringList({"windows1.html", "windows2.html"}).contains(QFileInfo(file).fileName()));
        QVERIFY(!Enabled(*frame, ID_PREVIOUS_HIT));
        // The hits in reading order: 詩 云 詩 云 詩 云, whose anchors the renderer wrote term by
        // term (詩 0000 to 0002, then 云 0003 to 0005).
        for (const char* anchor : {"0003", "0001", "0004", "0002", "0005"}) {
            QVERIFY(Enabled(*frame, ID_NEXT_HIT));
            QTest::keyClick(frame.get(), Qt::Key_F3);
            QCOMPARE(view->GetLocationURL(), file + QLatin1Char('#') + QLatin1String(anchor));
        }
        QVERIFY(Enabled(*frame, ID_PREVIOUS_HIT));
        // Alt+F3 steps back one in that order, from 0005 to 0002. The following F3 returns to
        // 0005, the last hit.
        QTest::keyClick(frame.get(), Qt::Key_F3, Qt::AltModifier);
        QCOMPARE(view->GetLocationURL(), file + QStringLiteral("#0002"));
        QTest::keyClick(frame.get(), Qt::Key_F3);
        for (int id : {ID_EDIT_COPY, ID_EDIT_SELECT_ALL, ID_FILE_PRINT, ID_FILE_PRINT_SETUP})
            QVERIFY2(Enabled(*frame, id), qPrintable(IdName(id)));

        // Past the last hit F3 offers the next result page, and a second F3 goes there.
        QVERIFY(Enabled(*frame, ID_NEXT_HIT));
        // At the last hit the first F3 does not move (the location stays #0005); it only puts the
        // offer of the next result page in the status bar. The second F3 clears that message,
        // opens result row 1 in the other file at #0000 and moves the list's current item to that
        // row.
        QTest::keyClick(frame.get(), Qt::Key_F3);
        QCOMPARE(view->GetLocationURL(), file + QStringLiteral("#0005"));
        QVERIFY(
            frame->statusBar()->currentMessage().contains(QStringLiteral("次の検索結果の頁（詩經　國風　第 2 頁）")));
        QTest::keyClick(frame.get(), Qt::Key_F3);
        QCOMPARE(frame->statusBar()->currentMessage(), QString());
        QVERIFY(LocationFile(*view) != file);
        QVERIFY(view->GetLocationURL().endsWith(QStringLiteral("#0000")));
        QCOMPARE(results->currentItem(), results->topLevelItem(1));

        // A result chosen in the list goes to the other result file, again at its first hit.
        const QString second = LocationFile(*view);
        // Row 2 lies in the other of the two files, so the file changes again and the view starts
        // at the first hit.
        results->setCurrentItem(results->topLevelItem(2));
        QVERIFY(LocationFile(*view) != second);
        QVERIFY(view->GetLocationURL().endsWith(QStringLiteral("#0000")));
    }

    // Slot 4 is 小雅. Its pages are numbered from 5, so after page steps 1 and 2 m_curPage is 6 and
    // then 7, and next is disabled at 7.
    void volume_showsItsFirstPageAndPagesThroughItsLabels()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        frame->LeftForm()->SelectContentsSlot(4);
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_SCOPE)->text(), QStringLiteral("詩部\\詩經\\小雅"));
        QCOMPARE(QFileInfo(view->GetLocationURL()).fileName(), QStringLiteral("windows.html"));
        QVERIFY(view->toPlainText().contains(varo::test::kXiaoyaPages[0]));
        QVERIFY(!Enabled(*frame, ID_PREVIOUS_PAGE));
        for (int page = 1; page < 3; ++page) {
            QVERIFY(Enabled(*frame, ID_NEXT_PAGE));
            frame->Action(ID_NEXT_PAGE)->trigger();
            QVERIFY(view->toPlainText().contains(varo::test::kXiaoyaPages[page]));
            QCOMPARE(frame->LeftForm()->Model().m_curPage, 5 + page);
        }
        QVERIFY(!Enabled(*frame, ID_NEXT_PAGE));
        // A command whose rule does not hold does nothing, whatever sends it.
        frame->RunCommand(ID_NEXT_PAGE);
        QCOMPARE(frame->LeftForm()->Model().m_curPage, 7);
        QVERIFY(Enabled(*frame, ID_PREVIOUS_PAGE));
        frame->Action(ID_PREVIOUS_PAGE)->trigger();
        QVERIFY(view->toPlainText().contains(varo::test::kXiaoyaPages[1]));
    }

    // Next-volume moves from slot 4 to 6 and then to 9, the last slot. Previous-volume walks back
    // through 6, 4 and 3, with m_curRecord kept equal to the tree's slot.
    void volumeCommands_crossTitlesWithTheTreeSelectionFollowing()
    {
        auto frame = OpenFrame(m_dir.Path());
        CContentsTree* tree = frame->LeftForm()->ContentsTree();
        frame->LeftForm()->SelectContentsSlot(4);  // 小雅, the last volume of 詩經
        QVERIFY(Enabled(*frame, ID_NEXT_VOLUME));
        frame->Action(ID_NEXT_VOLUME)->trigger();
        QCOMPARE(tree->SelectedSlot(), 6);
        QVERIFY(frame->GetRightPane()->toPlainText().contains(QStringLiteral("離騷一")));
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_SCOPE)->text(), QStringLiteral("詩部\\楚辭\\離騷"));
        QVERIFY(Enabled(*frame, ID_NEXT_VOLUME));
        frame->Action(ID_NEXT_VOLUME)->trigger();  // into the next category
        QCOMPARE(tree->SelectedSlot(), 9);
        QVERIFY(!Enabled(*frame, ID_NEXT_VOLUME));
        for (int slot : {6, 4, 3}) {
            QVERIFY(Enabled(*frame, ID_PREVIOUS_VOLUME));
            frame->Action(ID_PREVIOUS_VOLUME)->trigger();
            QCOMPARE(tree->SelectedSlot(), slot);
            QCOMPARE(frame->LeftForm()->Model().m_curRecord, slot);
        }
        QVERIFY(!Enabled(*frame, ID_PREVIOUS_VOLUME));
        // The boundaries were reached only through disabled actions, so no message was raised on
        // the way.
        QVERIFY(m_messages.isEmpty());
    }

    void showAll_hidesThePanelAndBringsItBackAtItsWidth()
    {
        auto frame = OpenFrame(m_dir.Path());
        ST_SplitterWnd* splitter = frame->Splitter();
        // The panel is set to 300 pixels, and the view gets the rest after the handle.
        splitter->setSizes({300, splitter->width() - 300 - splitter->handleWidth()});
        frame->LeftForm()->SelectContentsSlot(4);
        frame->LeftForm()->setFocus();
        QCOMPARE(frame->ActivePane(), CMainFrame::Pane::LeftForm);

        // Show-all hides the panel, gives the view the whole splitter width and moves the active
        // pane from the panel to the view.
        frame->Action(ID_VIEW_SHOW_ALL)->trigger();
        QVERIFY(frame->LeftForm()->isHidden());
        QCOMPARE(frame->GetRightPane()->width(), splitter->width());
        QCOMPARE(frame->ActivePane(), CMainFrame::Pane::View);
        // The commands go on working on the hidden panel's state.
        QVERIFY(Enabled(*frame, ID_NEXT_PAGE));
        frame->Action(ID_NEXT_PAGE)->trigger();
        QVERIFY(frame->GetRightPane()->toPlainText().contains(varo::test::kXiaoyaPages[1]));

        frame->Action(ID_VIEW_SHOW_ALL)->trigger();
        QVERIFY(!frame->LeftForm()->isHidden());
        // Showing the panel again restores the 300 set before it was hidden, not the default 260.
        QCOMPARE(splitter->sizes().first(), 300);
    }

    // The first number stored for the splitter is -1 while the panel is shown and 0 while it is
    // hidden.
    void exit_writesTheLayoutRemovesPageFilesAndStartsEndProgram_data()
    {
        QTest::addColumn<bool>("panelHidden");
        QTest::addColumn<QString>("firstNumber");
        QTest::newRow("panel shown") << false << "-1";
        QTest::newRow("panel hidden") << true << "0";
    }

    // end.exe is a shell script that appends "ran" to a marker file, so the test can see whether
    // the end program was started and how many times.
    void exit_writesTheLayoutRemovesPageFilesAndStartsEndProgram()
    {
        QFETCH(bool, panelHidden);
        QFETCH(QString, firstNumber);
        TempDir program;
        const QString marker = varo::test::ToQString(program.Path() / "ran.txt");
        QFile script(varo::test::ToQString(program.Path() / "end.exe"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho ran >> '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The stored splitter layout is removed first, so the value read after exit can only have
        // been written by the closing frame.
        OpenSettings()->remove(QStringLiteral("SplitterWnd"));

        auto frame = OpenFrame(m_dir.Path(), program.Path());
        ST_SplitterWnd* splitter = frame->Splitter();
        splitter->setSizes({300, splitter->width() - 300 - splitter->handleWidth()});
        const int viewWidth = splitter->sizes().at(1);
        frame->LeftForm()->SelectContentsSlot(4);
        const QString pageFolder = QString::fromStdU16String(frame->LeftForm()->Model().m_pageDisplay.FolderPath());
        QVERIFY(QFileInfo::exists(pageFolder));
        if (panelHidden)
            frame->Action(ID_VIEW_SHOW_ALL)->trigger();
        // Destroying the frame runs the exit path: the layout is saved, the page folder is removed
        // and the end program is started.
        frame.reset();

        // The stored string is the first number, the panel width, -1 and the view width. For
        // example, with the panel shown and a view width of 500 it reads "-1 300 -1 500".
        QCOMPARE(OpenSettings()->value(QStringLiteral("SplitterWnd/Panes_0")).toString(),
                 QStringLiteral("%1 300 -1 %2").arg(firstNumber).arg(viewWidth));
        QVERIFY(!QFileInfo::exists(pageFolder));
        QFile ran(marker);
        // The end program runs on its own, so the test polls for the marker and then waits
        // briefly. The contents must be exactly one "ran\n"; a second start would append another
        // line.
        QTRY_VERIFY(ran.exists() && ran.size() > 0);
        QTest::qWait(100);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(ran.readAll(), QByteArray("ran\n"));
    }

    // The model's NextVolume and PreviousVolume are called directly at the last and first volumes,
    // which the disabled actions would not allow. Each limit produces its own message, after the
    // empty-search message.
    void messages_reachTheUserWithTheirTexts()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QString());
        frame->LeftForm()->SelectContentsSlot(9);  // the last volume
        frame->LeftForm()->Model().NextVolume();
        frame->LeftForm()->SelectContentsSlot(3);  // the first volume
        frame->LeftForm()->Model().PreviousVolume();
        QCOMPARE(m_messages, QStringList({"何かキーワードを入力して検索をして下さい。", "もう最後の巻まで至りました。",
                                          "これ以上戻れません。もう巻一に至っています。"}));

        // A folder without a collection: told at start, and a search has no scope to run in.
        m_messages.clear();
        // A folder with no collection yields two messages when the frame opens and leaves the
        // contents tree empty. A search there then reports that no scope was found.
        TempDir empty;
        auto bare = OpenFrame(empty.Path());
        QCOMPARE(m_messages, QStringList({"データを開けませんでした。", "you delete data file!"}));
        QCOMPARE(bare->LeftForm()->ContentsTree()->topLevelItemCount(), 0);
        Search(*bare, QStringLiteral("詩"));
        QCOMPARE(m_messages.last(), QStringLiteral("検索範囲が目録に見つかりません。"));
    }

    void messageBox_isAWarningWithOkCaptionedWithTheApplicationTitle()
    {
        // With the interceptor cleared, a real QMessageBox opens. OnNextModal reads its title,
        // text, icon and buttons.
        SetMessageBoxInterceptor({});
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
        });
        ShowMessageBox(nullptr, QStringLiteral("もう最後の巻まで至りました。"));
        QCOMPARE(title, QStringLiteral("Orvane--Kestrineシリーズ③(Velloran)"));
        QCOMPARE(text, QStringLiteral("もう最後の巻まで至りました。"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The print-setup command opens a different dialog depending on the active pane: a print
    // preview from the panel and a page setup from the view.
    void printSetup_opensPreviewFromThePanelAndPageSetupFromTheView()
    {
        auto frame = OpenFrame(m_dir.Path());
        frame->LeftForm()->SelectContentsSlot(4);
        frame->LeftForm()->setFocus();
        QCOMPARE(frame->ActivePane(), CMainFrame::Pane::LeftForm);
        QVERIFY(Enabled(*frame, ID_FILE_PRINT_SETUP));
        QString opened;
        OnNextModal([&](QWidget* modal) { opened = modal->metaObject()->className(); });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        QCOMPARE(opened, QString(QPrintPreviewDialog::staticMetaObject.className()));

        // The window must be active for the F6 key event to reach the frame and move focus to the
        // view.
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_F6);  // to the other pane
        QCOMPARE(frame->ActivePane(), CMainFrame::Pane::View);
        QVERIFY(frame->GetRightPane()->hasFocus());
        bool pageSetup = false;
        OnNextModal([&](QWidget* modal) { pageSetup = qobject_cast<QPageSetupDialog*>(modal) != nullptr; });
        frame->Action(ID_FILE_PRINT_SETUP)->trigger();
        QVERIFY(pageSetup);
    }

private:
    // Holds the collection written once in initTestCase and shared by every test's frames.
    TempDir m_dir;
    // Texts caught by the interceptor set in init, in the order the boxes were raised.
    QStringList m_messages;
};

// Creates the application and runs every private slot of MainFrameTest as a test, with init and
// cleanup around each one.
QTEST_MAIN(MainFrameTest)
#include "mainframe_test.moc"
