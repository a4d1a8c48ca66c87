// The desktop program as a reader meets it: refused queries, readable result pages, the named
// and whole-collection scope, Enter by focus, messages instead of silence, Qt's dialogs in
// Japanese, the layout kept across starts, whole names in the lists, and the status bar.
#include "panel/widgets/leftform.h"
#include "shell/commandids.h"
#include "shell/messagebox.h"
#include "shell/settings.h"
#include "shell/st_splitterwnd.h"
#include "shell/varo.h"
#include "shell/varoview.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/volumes.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>
#include <QToolBar>

#include <filesystem>
#include <fstream>

using namespace varo::shell;
using varo::test::Idle;
using varo::test::OpenFrame;
using varo::test::PanelControl;
using varo::test::TempDir;

namespace {

// Reaches through the left form's query input to the line edit the reader types keywords into.
QLineEdit* Field(CMainFrame& frame)
{
    return frame.LeftForm()->QueryInput()->Field();
}

// Switches to the search tab first, then clears the field so the typed keywords replace any
// earlier query instead of being appended to it, and finally clicks the search button as a reader
// would.
void Search(CMainFrame& frame, const QString& keywords)
{
    PanelControl<QTabWidget>(frame, IDC_TABS)->setCurrentIndex(kSearchTab);
    Field(frame)->clear();
    varo::test::TypeText(Field(frame), keywords);
    QTest::mouseClick(PanelControl<QPushButton>(frame, IDC_SEARCH), Qt::LeftButton);
}

// Returns the summary label's text; the tests compare it with whole phrases, counts included, such
// as "全部で 1 頁で、1 箇所でした。".
QString Summary(CMainFrame& frame)
{
    return PanelControl<QLabel>(frame, IDC_SUMMARY)->text();
}

}  // namespace

// Each slot is one reader-facing scenario run against the shared collection in m_dir; the per-test
// hooks reset stored settings and collect message-box texts into m_messages.
class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Settings are isolated before anything is written, so no test reads or changes the
        // settings of the machine it runs on.
        varo::test::IsolateSettings();
        // The collection is written once and used by every test; tests that need a page of their
        // own write it into a TempDir of their own.
        varo::test::WriteShellCollection(m_dir.Path());
    }

    void init()
    {
        // Clearing the store keeps a splitter width, scope or status-bar state saved by one test
        // from showing up in the next.
        OpenSettings()->clear();
        m_messages.clear();
        // Each message box's text is recorded instead of being shown modally, so a test can count
        // messages with m_messages.size() and check their openings.
        SetMessageBoxInterceptor([this](const QString& text) { m_messages << text; });
    }

    // An empty interceptor removes the lambda that captures this, so nothing from this test's
    // state outlives the test.
    void cleanup() { SetMessageBoxInterceptor({}); }

    // A good search runs first so the list has rows; each refused query must then give exactly one
    // message, reduce the summary to its bare heading, empty the list and leave the refused text
    // in the field.
    void refusedQuery_isToldAndNothingClaimsToAnswerIt()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QStringLiteral("詩"));
        QVERIFY(frame->LeftForm()->ResultList()->topLevelItemCount() > 0);
        for (const QString& query : {QStringLiteral("詩 abc"), QStringLiteral("*")}) {
            m_messages.clear();
            Search(*frame, query);
            QCOMPARE(m_messages.size(), 1);
            // A lone "*" is refused as a wildcard; for "詩 abc" the message names the first
            // character it cannot search, 'a'.
            QVERIFY(m_messages.first().startsWith(query == QStringLiteral("*")
                                                      ? QStringLiteral("ワイルドカード")
                                                      : QStringLiteral("検索できない文字が含まれています：a")));
            // The summary keeps only its heading, so no count is left behind to look like an
            // answer.
            QCOMPARE(Summary(*frame), QStringLiteral("検索集計："));
            QCOMPARE(frame->LeftForm()->ResultList()->topLevelItemCount(), 0);
            QCOMPARE(Field(*frame)->text(), query);
        }
    }

    // The template gives its first column 80 pixels; a page whose text stands there (an even
    // label) would read a few characters a line.
    void pageInTheNarrowColumn_getsTheViewsWidthAndReflows()
    {
        // The test writes its own page into a TempDir of its own and does not use the shared
        // collection.
        TempDir dir;
        // Sixty characters in an 80-pixel column would take many lines; at the view's width they
        // take at most three.
        const QString text = QString(60, QChar(u'詩'));
        const QString page =
            QStringLiteral(
                "<html><head><title>t</title></head><div align=\"center\"><center><BODY><TABLE border=1 "
                "cellPadding=0 cellSpacing=1 height=477 width=635><tr><TD height=477 width=80 vAlign=top>%1</TD>"
                "<TD height=477 width=450 vAlign=top>卷</TD></tr></table></center></BODY></html>")
                .arg(text);
        const std::filesystem::path file = dir.Path() / "page.html";
        std::ofstream(file) << page.toStdString();
        CVaroView view;
        view.resize(900, 600);
        view.show();
        view.Navigate(varo::test::ToQString(file));
        // The page's table should be the first child frame of the root frame; value(0) gives null
        // when there is none, which the next check catches.
        auto* table = qobject_cast<QTextTable*>(view.document()->rootFrame()->childFrames().value(0));
        QVERIFY(table != nullptr);
        const QTextBlock block = table->cellAt(0, 0).firstCursorPosition().block();
        // Its first cell's block is measured at 900 pixels wide as the baseline.
        const int wide = block.layout()->lineCount();
        QVERIFY2(wide <= 3, qPrintable(QString::number(wide)));
        // Narrowing the view to 450 must add lines, which shows that the cell follows the view and
        // not the 80 pixels. Idle lets the relayout run first.
        view.resize(450, 600);
        Idle();
        QVERIFY(block.layout()->lineCount() > wide);
        // Even after narrowing, the whole table must fit inside the viewport.
        QVERIFY(view.document()->documentLayout()->frameBoundingRect(table).width() <= view.viewport()->width());
    }

    // The same page opened as a result and as a stored page reads the same: the text to the left
    // with the view's width, the volume's name centred in a cell as narrow as the name.
    void samePage_hasOneLayoutWhateverTheRoute()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        // Records the table's column width constraints and the horizontal alignment of each cell
        // in its first row.
        struct LayoutTag {
            QList<QTextLength> columns;
            QList<Qt::Alignment> alignments;
        };
        const auto layout = [view] {
            auto* table = qobject_cast<QTextTable*>(view->document()->rootFrame()->childFrames().value(0));
            LayoutTag seen;
            // With no table the lambda returns an empty tag, so the size check below fails instead
            // of crashing.
            if (table == nullptr)
                return seen;
            seen.columns = table->format().columnWidthConstraints();
            for (int column = 0; column < table->columns(); ++column)
                seen.alignments << (table->cellAt(0, column).firstCursorPosition().blockFormat().alignment() &
                                    Qt::AlignHorizontal_Mask);
            return seen;
        };
        Search(*frame, QStringLiteral("詩"));
        // Opening the first result shows the page by the result route.
        frame->LeftForm()->ResultList()->setCurrentItem(frame->LeftForm()->ResultList()->topLevelItem(0));
        Idle();
        const LayoutTag result = layout();
        frame->LeftForm()->SelectContentsSlot(3);  // 國風, its first page: the same page, stored
        Idle();
        const LayoutTag stored = layout();
        QCOMPARE(result.columns.size(), 2);
        QCOMPARE(result.alignments, stored.alignments);
        QCOMPARE(result.columns, stored.columns);
        // The text column is the one with a variable width, in either order: if column 0 is
        // variable, text is 0 and the name column is 1.
        const int text = result.columns[0].type() == QTextLength::VariableLength ? 0 : 1;
        QCOMPARE(result.columns[1 - text].type(), QTextLength::FixedLength);
        // The name column has a fixed width under a quarter of the viewport; the + 1 is a
        // one-pixel tolerance.
        QVERIFY(result.columns[1 - text].rawValue() < view->viewport()->width() / 4.0 + 1);
        QCOMPARE(result.alignments[text], Qt::AlignLeft);
        QCOMPARE(result.alignments[1 - text], Qt::AlignHCenter);
    }

    void scope_isNamedAndCanBeTheWholeCollection()
    {
        auto frame = OpenFrame(m_dir.Path());
        auto* scope = PanelControl<QLabel>(*frame, IDC_SCOPE);
        // A fresh start's scope is 詩部, so the first search below finds only the page in 詩部.
        QCOMPARE(scope->text(), QStringLiteral("詩部"));
        Search(*frame, QStringLiteral("一"));  // 離騷一 in 詩部, 本紀一 in 史部
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 1 頁で、1 箇所でした。"));
        // After the whole-collection button, the same query also reaches 史部, so the counts double
        // and both categories appear in the list's first column, 詩部 first.
        QTest::mouseClick(PanelControl<QPushButton>(*frame, IDC_WHOLE_COLLECTION), Qt::LeftButton);
        QCOMPARE(scope->text(), QStringLiteral("全体（すべての類別）"));
        Search(*frame, QStringLiteral("一"));
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 2 頁で、2 箇所でした。"));
        const CSortListCtrl* results = frame->LeftForm()->ResultList();
        QCOMPARE(results->topLevelItem(0)->text(0), QStringLiteral("詩部"));
        QCOMPARE(results->topLevelItem(1)->text(0), QStringLiteral("史部"));
    }

    void enter_doesWhatTheFocusSays()
    {
        auto frame = OpenFrame(m_dir.Path());
        // The search with a space gives 105 result pages, shown as two list pages.
        Search(*frame, QStringLiteral("詩 云"));  // 105 pages: two list pages
        auto* pageBox = PanelControl<QLineEdit>(*frame, IDC_PAGE_BOX);
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_PAGE_COUNT)->text(), QStringLiteral("/2"));
        Field(*frame)->setText(QStringLiteral("鹿鳴"));
        Field(*frame)->setFocus();
        // Return in the query field starts a search with the new text: the model's keywords become
        // 鹿鳴 and one row remains.
        QTest::keyClick(Field(*frame), Qt::Key_Return);
        QCOMPARE(frame->LeftForm()->Model().m_keyWords, std::u16string(u"鹿鳴"));
        QCOMPARE(frame->LeftForm()->ResultList()->topLevelItemCount(), 1);

        // The two-word search is run again so that later checks can see whether a Return started
        // anything.
        Search(*frame, QStringLiteral("詩 云"));
        // The field holds new text, but nothing has been pressed yet.
        Field(*frame)->setText(QStringLiteral("鹿鳴"));
        // Enter on the result list or a check box starts nothing.
        for (QWidget* other : {static_cast<QWidget*>(frame->LeftForm()->ResultList()),
                               static_cast<QWidget*>(PanelControl<QWidget>(*frame, IDC_VARIANT))}) {
            other->setFocus();
            QTest::keyClick(other, Qt::Key_Return);
        }
        // The keywords are still the earlier search's. The space typed between the words is stored
        // as the ideographic space U+3000.
        QCOMPARE(frame->LeftForm()->Model().m_keyWords, std::u16string(u"詩\u3000云"));
        pageBox->setFocus();
        // Return in the page box changes the list page to 1 and starts no search.
        QTest::keyClick(pageBox, Qt::Key_Return);
        QCOMPARE(frame->LeftForm()->Model().m_keyWords, std::u16string(u"詩\u3000云"));
        QCOMPARE(frame->LeftForm()->Model().m_resultList.m_listPage, 1);
    }

    void failures_areToldInJapanese()
    {
        // An empty program directory has no help folder, so the help command must report the
        // missing file.
        TempDir program;
        auto frame = OpenFrame(m_dir.Path(), program.Path());
        frame->RunCommand(ID_HELP);  // no guide beside the program
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.last().startsWith(QStringLiteral("ヘルプのファイルが見つかりません")));
        // Once the guide exists, the next failure is the browser one, so the message count steps
        // from one to two.
        std::filesystem::create_directories(program.Path() / "help");
        std::ofstream(program.Path() / "help" / "index.html") << "<html></html>";
        frame->RunCommand(ID_HELP);  // the offscreen platform has no browser to open it
        QCOMPARE(m_messages.size(), 2);
        QVERIFY(m_messages.last().startsWith(QStringLiteral("ヘルプを開くブラウザーが見つかりませんでした")));

        CVaroView* view = frame->GetRightPane();
        // A missing page file gives a third message, and the view shows the same text in place of
        // the page.
        view->Navigate(QDir(varo::test::ToQString(program.Path())).filePath(QStringLiteral("gone.html")));
        QCOMPARE(m_messages.size(), 3);
        QVERIFY(m_messages.last().startsWith(QStringLiteral("頁のファイル")));
        QVERIFY(view->toPlainText().startsWith(QStringLiteral("頁のファイル")));

        // The printer check needs a machine with no printers, so it is skipped when any printer
        // exists.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        // A page is opened first so that printing has something to print; the message count
        // reaches four.
        frame->LeftForm()->SelectContentsSlot(4);
        Idle();
        frame->RunCommand(ID_FILE_PRINT);
        QCOMPARE(m_messages.size(), 4);
        QVERIFY(m_messages.last().startsWith(QStringLiteral("印刷できるプリンターがありません")));
    }

    void qtDialogs_speakJapanese()
    {
        // The C locale has no Qt translation of its own: Japanese stands in.
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance(), QLocale::c()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("コピー(&C)"));
        // Qt's translation keeps OK as it is; the program's dialogs say 決定, its messages 閉じる.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("決定"));
        // With no interceptor, ShowMessageBox opens a real QMessageBox. The OnNextModal callback
        // reads its OK button's text, and the cast skips any dialog that is not a message box.
        varo::shell::SetMessageBoxInterceptor({});
        QString button;
        varo::test::OnNextModal([&button](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box))
                button = message->button(QMessageBox::Ok)->text();
        });
        varo::shell::ShowMessageBox(nullptr, QStringLiteral("テスト"));
        // The program's own messages label OK as 閉じる, while Qt's translation says 決定.
        QCOMPARE(button, QStringLiteral("閉じる"));
    }

    // A first start gives the panel the width at which the result list shows the collection's
    // names whole; before any search the list's headings are whole too.
    void firstStart_panelFitsTheNamesOfTheCollection()
    {
        TempDir dir;
        // These two volumes with long names are written into a directory of the test's own; three
        // result rows are expected for 明月.
        const std::vector<varo::test::VolumeSpec> volumes = {
            {u"詩", u"納蘭性德詩集", u"小雅・鹿鳴之什", 1, {U"明月", U"明月"}},
            {u"詩", u"御定全唐詩", u"卷一百一十一", 1, {U"明月"}},
        };
        // WriteVolumes returns an error text, empty on success; comparing it with an empty QString
        // shows the error if writing fails.
        QCOMPARE(QString::fromStdString(varo::test::WriteVolumes(dir.Path(), volumes)), QString());
        // No stored panel width may remain, so that the restore below behaves as a first start.
        OpenSettings()->clear();
        auto frame = OpenFrame(dir.Path());
        CSortListCtrl* list = frame->LeftForm()->ResultList();
        PanelControl<QTabWidget>(*frame, IDC_TABS)->setCurrentIndex(kSearchTab);
        Idle();
        int headings = 0;
        // Before any search, each column must be at least as wide as its heading text, and all
        // columns together must fit in the viewport.
        for (int column = 0; column < list->columnCount(); ++column) {
            QVERIFY(list->columnWidth(column) >=
                    list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(column)));
            headings += list->columnWidth(column);
        }
        QVERIFY(headings <= list->viewport()->width());

        const int fitting = frame->LeftForm()->FittingWidth();
        QVERIFY2(fitting > 260, qPrintable(QString::number(fitting)));
        // A first start takes that width, within two fifths of the screen.
        frame->RestoreState();
        QVERIFY(frame->Splitter()->sizes().first() > 260);
        // The panel is set to exactly the fitting width, to check that this width alone shows
        // every cell whole.
        frame->Splitter()->SetFirstPaneWidth(fitting);
        Search(*frame, QStringLiteral("明月"));
        Idle();
        QCOMPARE(list->topLevelItemCount(), 3);
        const QFontMetrics metrics = list->fontMetrics();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            for (int column = 0; column < list->columnCount(); ++column) {
                const QString text = list->topLevelItem(row)->text(column);
                // Each cell needs its text's advance plus an 8-pixel margin.
                QVERIFY2(list->columnWidth(column) >= metrics.horizontalAdvance(text) + 8, qPrintable(text));
            }
        }
    }

    void layoutScopeAndTarget_comeBackAtTheNextStart()
    {
        {
            auto frame = OpenFrame(m_dir.Path());
            frame->Splitter()->setSizes({330, frame->Splitter()->width() - 330});
            frame->LeftForm()->SelectContentsSlot(4);
            PanelControl<QTabWidget>(*frame, IDC_TABS)->setCurrentIndex(kSearchTab);
            // The click on the main-text control sets the search target that must come back at the
            // next start.
            QTest::mouseClick(PanelControl<QWidget>(*frame, IDC_MAIN_TEXT), Qt::LeftButton);
            // The status bar is hidden here, and it must still be hidden at the next start.
            frame->RunCommand(ID_VIEW_STATUS_BAR);
        }
        auto frame = OpenFrame(m_dir.Path());
        frame->RestoreState();
        Idle();
        QCOMPARE(frame->Splitter()->sizes().first(), 330);
        QCOMPARE(PanelControl<QLabel>(*frame, IDC_SCOPE)->text(), QStringLiteral("詩部\\詩經\\小雅"));
        QCOMPARE(frame->LeftForm()->Model().m_target, int{varo::TARGET_MAIN_TEXT});
        QVERIFY(frame->statusBar()->isHidden());

        // A layout saved on a wider screen is bounded to this one.
        auto settings = OpenSettings();
        // The stored pane width of 5000 is wider than the 1024-pixel screen passed to LoadLayout.
        settings->setValue(QStringLiteral("SplitterWnd/Panes_0"), QStringLiteral("-1 5000 -1 100"));
        settings.reset();
        QVERIFY(frame->Splitter()->LoadLayout(1024));
        // The first pane is cut back to 1024 minus the minimum view width, which leaves room for
        // the page view.
        QCOMPARE(frame->Splitter()->m_paneSize0, 1024 - ST_SplitterWnd::kMinimumViewWidth);
        // A stored value that does not parse makes LoadLayout return false.
        OpenSettings()->setValue(QStringLiteral("SplitterWnd/Panes_0"), QStringLiteral("garbage"));
        QVERIFY(!frame->Splitter()->LoadLayout(1024));
    }

    void listsAndTree_showWholeNames()
    {
        auto frame = OpenFrame(m_dir.Path());
        CContentsTree* tree = frame->LeftForm()->ContentsTree();
        // The tree shows each item's full path as a tooltip, scrolls sideways when it needs to and
        // sizes its column to the contents, so long names stay whole.
        QCOMPARE(tree->ItemOf(4)->toolTip(0), QStringLiteral("詩部\\詩經\\小雅"));
        QCOMPARE(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(tree->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QVERIFY(tree->rootIsDecorated());

        Search(*frame, QStringLiteral("詩"));
        CSortListCtrl* results = frame->LeftForm()->ResultList();
        auto columnsWidth = [results] {
            int sum = 0;
            for (int column = 0; column < results->columnCount(); ++column)
                sum += results->columnWidth(column);
            return sum;
        };
        // The result columns fill the viewport to within 4 pixels.
        QVERIFY(std::abs(columnsWidth() - results->viewport()->width()) <= 4);
        // After the panel is widened to 450 and laid out again, the columns must still fill the
        // viewport.
        frame->Splitter()->setSizes({450, frame->Splitter()->width() - 450});
        frame->LeftForm()->LayoutPanel();
        Idle();
        QVERIFY(std::abs(columnsWidth() - results->viewport()->width()) <= 4);
        const QFontMetrics metrics(results->font());
        // Column 2 must be wider than the first row's text in it.
        QVERIFY(results->columnWidth(2) > metrics.horizontalAdvance(results->topLevelItem(0)->text(2)));
    }

    void smallThings()
    {
        auto frame = OpenFrame(m_dir.Path());
        // Clicking 頁 keeps the selected row selected and in view.
        Search(*frame, QStringLiteral("詩"));
        CSortListCtrl* results = frame->LeftForm()->ResultList();
        // The last row is chosen; its column-0 user data identifies its page, so the row can be
        // found again after a re-sort.
        QTreeWidgetItem* chosen = results->topLevelItem(results->topLevelItemCount() - 1);
        const QVariant page = chosen->data(0, Qt::UserRole);
        results->setCurrentItem(chosen);
        // The click lands 5 pixels inside the header section of column 3. Afterwards exactly one
        // row is selected, and it is the same page.
        QTest::mouseClick(results->header()->viewport(), Qt::LeftButton, {},
                          QPoint(results->header()->sectionViewportPosition(3) + 5, 5));
        QCOMPARE(results->selectedItems().size(), 1);
        QCOMPARE(results->selectedItems().first()->data(0, Qt::UserRole), page);

        // No Qt menu on the bars.
        QVERIFY(static_cast<QMainWindow*>(frame.get())->createPopupMenu() == nullptr);
        QCOMPARE(frame->ToolBar()->contextMenuPolicy(), Qt::PreventContextMenu);

        // F3 at the last hit and Alt+F3 at the first say so; the status bar names the page.
        Search(*frame, QStringLiteral("皇華"));  // one page, one hit
        results->setCurrentItem(results->topLevelItem(0));
        Idle();
        QVERIFY(!frame->Action(ID_PREVIOUS_HIT)->isEnabled());
        QTest::keyClick(frame.get(), Qt::Key_F3, Qt::AltModifier);
        QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("これが最初の検索結果です。"));
        QVERIFY(!frame->Action(ID_NEXT_HIT)->isEnabled());
        QTest::keyClick(frame.get(), Qt::Key_F3);
        QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("これが最後の検索結果です。"));
        auto* position = frame->statusBar()->findChild<QLabel*>(QStringLiteral("ReaderPosition"));
        QVERIFY(position->text().contains(QStringLiteral("検索結果 1 / 1")));
        // Two toggles in a row must hide the status bar and then show it again.
        frame->RunCommand(ID_VIEW_STATUS_BAR);
        QVERIFY(frame->statusBar()->isHidden());
        frame->RunCommand(ID_VIEW_STATUS_BAR);
        QVERIFY(!frame->statusBar()->isHidden());
    }

private:
    // Written once in initTestCase and used by every test.
    TempDir m_dir;
    // Filled by the interceptor installed in init; it holds the texts of the message boxes shown
    // in the current test.
    QStringList m_messages;
};

QTEST_MAIN(ReaderTest)
#include "reader_test.moc"
