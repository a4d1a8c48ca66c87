// Research with the results in the main window: the concordance and statistics tabs, searching
// inside the results and the way back, the history, the result list's sorting and export, and
// 引用をコピー.
#include "panel/widgets/leftform.h"
#include "panel/widgets/tabletransfer.h"
#include "shell/citationformatdialog.h"
#include "shell/messagebox.h"
#include "shell/settings.h"
#include "shell/st_splitterwnd.h"
#include "shell/varoview.h"
#include "tests/shell/shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace varo::shell;
using varo::test::OpenFrame;
using varo::test::TempDir;

namespace {

// Returns the text of the panel's summary label, which the tests compare with expected page and
// hit counts, e.g. 全部で 105 頁で、107 箇所でした。 for 詩.
QString Summary(CMainFrame& frame)
{
    return frame.LeftForm()->findChild<QLabel*>(IdName(IDC_SUMMARY))->text();
}

// Runs a search the way a user would: selects the search tab, clicks AND or OR according to
// orMode, clears the field so an earlier query does not stay in front, types the keywords key by
// key and clicks the search button.
void Search(CMainFrame& frame, const QString& keywords, bool orMode = false)
{
    CLeftForm* panel = frame.LeftForm();
    panel->Tabs()->setCurrentIndex(kSearchTab);
    panel->findChild<QAbstractButton*>(IdName(orMode ? IDC_OR : IDC_AND))->click();
    QLineEdit* field = panel->QueryInput()->Field();
    field->clear();
    varo::test::TypeText(field, keywords);
    QTest::mouseClick(panel->findChild<QPushButton*>(IdName(IDC_SEARCH)), Qt::LeftButton);
}

// Shows the concordance tab and waits until its lines are all there.
CKwicView* CollectedKwic(CMainFrame& frame)
{
    // The tab is shown first. The wait then polls for up to 20 s, and a timeout ends the whole
    // test program through qFatal instead of failing one test.
    frame.LeftForm()->Tabs()->setCurrentIndex(kKwicTab);
    CKwicView* kwic = frame.LeftForm()->KwicView();
    if (!QTest::qWaitFor([kwic] { return !kwic->IsCollecting(); }, 20000))
        qFatal("the concordance never finished");
    return kwic;
}

int LeftPaneWidth(CMainFrame& frame)
{
    return frame.findChild<ST_SplitterWnd*>()->sizes().value(0);
}

}  // namespace

// Writes the collection once for all tests, while each test opens its own main window on it;
// message box texts go into m_messages instead of being shown, and stored settings are cleared
// before every test.
class ResearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The settings store of a test run lies under HOME; other test programs run at the same
        // time, so this one keeps its own, which the history test reads back.
        qputenv("HOME", QFile::encodeName(varo::test::ToQString(m_home.Path())));
        QStandardPaths::setTestModeEnabled(true);
        varo::test::WriteShellCollection(m_dir.Path());
    }

    void init()
    {
        // Each test starts with no stored layout, scope or history, so what an earlier test
        // stored, such as its searches, cannot change the counts checked here.
        OpenSettings()->clear();
        m_messages.clear();
        // From here on a message box only adds its text, so a test can count messages, e.g. the
        // single one for a citation copied without a selection.
        SetMessageBoxInterceptor([this](const QString& text) { m_messages << text; });
    }

    void cleanup()
    {
        // The export test's save lambda captures its local folder by reference; resetting both
        // interceptors here keeps any later call from reaching a dead capture.
        SetMessageBoxInterceptor({});
        SetSaveDialogInterceptor({});
    }

    void kwic_linesForEveryHitAndALineShowsItsHit()
    {
        auto frame = OpenFrame(m_dir.Path());
        const int narrow = LeftPaneWidth(*frame);
        Search(*frame, QStringLiteral("詩"));
        // 詩 appears once on each of 國風's 105 pages and three times on the first, so 104 + 3 = 107
        // hits on 105 pages.
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 105 頁で、107 箇所でした。"));
        CKwicView* kwic = CollectedKwic(*frame);
        QVERIFY(LeftPaneWidth(*frame) > narrow);  // the concordance gets room
        QCOMPARE(kwic->Model()->rowCount(), 107);
        QCOMPARE(kwic->Status()->text(), QStringLiteral("107 行"));
        // Row 1 is the second hit on the first page (詩之云詩之云詩之云), so the text before it is the
        // first 詩之云.
        QCOMPARE(kwic->Model()->index(1, KWIC_BEFORE).data().toString(), QStringLiteral("詩之云"));
        QCOMPARE(kwic->Model()->index(1, KWIC_HIT).data().toString(), QStringLiteral("詩"));
        QCOMPARE(kwic->Model()->index(1, KWIC_VOLUME).data().toString(), QStringLiteral("國風"));

        // The first page holds three hits: its third line shows the page at the third anchor,
        // and the hit commands go on from there.
        kwic->Table()->selectRow(2);
        // Selecting a line opens its page in the right pane at that hit's anchor, counted from
        // #0000. Row 2 is the page's third hit, #0002, which is the last hit on that page, so only
        // a previous hit is offered.
        CVaroView* view = frame->GetRightPane();
        QVERIFY(view->GetLocationURL().endsWith(QStringLiteral("#0002")));
        QVERIFY(frame->LeftForm()->Model().CanPreviousHit());
        QVERIFY(!frame->LeftForm()->Model().CanNextHit());

        frame->LeftForm()->Tabs()->setCurrentIndex(kSearchTab);
        QCOMPARE(LeftPaneWidth(*frame), narrow);
    }

    void kwic_orderAndWidthReshapeTheLines()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QStringLiteral("詩"));
        CKwicView* kwic = CollectedKwic(*frame);
        // A width of one character restarts the collection, so the view is waited for again before
        // the lines are read.
        kwic->WidthBox()->setValue(1);
        kwic = CollectedKwic(*frame);
        QCOMPARE(kwic->Model()->rowCount(), 107);
        for (int row = 0; row < kwic->Model()->rowCount(); ++row)
            QVERIFY(kwic->Model()->index(row, KWIC_BEFORE).data().toString().size() <= 1);

        kwic->OrderBox()->setCurrentIndex(2);  // 前の字順
        // Sorting a copy of the shown lines by the text before the hit must give the same
        // sequence, which shows the view already keeps that order.
        std::vector<varo::KwicLineTag> expected = kwic->Model()->Lines();
        varo::SortKwicLines(expected, varo::KwicOrder::Before, {});
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(kwic->Model()->Lines()[i].text, expected[i].text);
        // A hit at the start of its page has nothing before it and comes first; the two that
        // follow 云 on the first page come last.
        QCOMPARE(kwic->Model()->index(0, KWIC_BEFORE).data().toString(), QString());
        // With width 1, the 105 hits that open a page have empty before-text and the other two
        // have 云, so 105 empty rows come first and row 106 is the last 云.
        QCOMPARE(kwic->Model()->index(106, KWIC_BEFORE).data().toString(), QStringLiteral("云"));
    }

    void kwic_longCollectionShowsProgressAndStopsOnCancel()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QStringLiteral("詩"));
        const varo::CLeftFormModel& model = frame->LeftForm()->Model();
        CKwicView* kwic = frame->LeftForm()->KwicView();
        // This source is built by hand: one million copies of the first page, with three hits
        // each, give up to 3,000,000 lines, so the collection is still running when the checks
        // below look.
        CKwicView::Source source;
        source.index = &model.m_index;
        source.query = model.m_keyWords;
        source.results.assign(1000000, model.m_resultList.m_results.front());  // three hits each
        frame->LeftForm()->Tabs()->setCurrentIndex(kKwicTab);
        kwic->Start(source);
        QTRY_VERIFY_WITH_TIMEOUT(kwic->Progress()->isVisible(), 20000);
        QVERIFY(kwic->CancelButton()->isVisible());
        QVERIFY(kwic->Model()->rowCount() > 0);  // the first lines are there while it runs
        kwic->CancelButton()->click();
        // Cancelling takes effect at once: with no wait, collection has already stopped and the
        // bar is hidden.
        QVERIFY(!kwic->IsCollecting());
        QVERIFY(!kwic->Progress()->isVisible());
        // Having fewer than all 3,000,000 lines shows the collection stopped before its end.
        QVERIFY(kwic->Model()->rowCount() < 3000000);
        QVERIFY(kwic->Status()->text().contains(QStringLiteral("中止しました")));
    }

    // 用例 and 分布 may widen the panel while they show; leaving them, and the next start, give
    // the reading width back, also when the program ends on one of them with the panel hidden.
    void researchTabs_widenThePanelOnlyWhileTheyShow()
    {
        // The second pass ends the first window with the panel hidden while the statistics tab
        // shows; in both passes, a fresh window must come back at the reading width.
        for (const bool hidden : {false, true}) {
            int reading = 0;
            {
                // The end of the inner block destroys the first window, which stands for the
                // program ending. Settings are cleared only per test, so the second window reads
                // what the first one left.
                auto frame = OpenFrame(m_dir.Path());
                frame->RestoreState();
                reading = frame->Splitter()->sizes().first();
                frame->LeftForm()->Tabs()->setCurrentIndex(kKwicTab);
                // Showing 用例 widens the panel, and switching to the contents tab gives back the
                // width from before.
                QVERIFY(frame->Splitter()->sizes().first() > reading);
                frame->LeftForm()->Tabs()->setCurrentIndex(kContentsTab);
                QCOMPARE(frame->Splitter()->sizes().first(), reading);
                frame->LeftForm()->Tabs()->setCurrentIndex(kStatisticsTab);
                if (hidden)
                    frame->RunCommand(ID_VIEW_SHOW_ALL);
            }
            auto frame = OpenFrame(m_dir.Path());
            frame->RestoreState();
            QCOMPARE(frame->Splitter()->sizes().first(), reading);
        }
    }

    void statistics_barNarrowsTheListAndTheWayBackRestoresIt()
    {
        auto frame = OpenFrame(m_dir.Path());
        // OR over 詩 離 finds the 105 國風 pages with 107 hits, plus 離 once on each of the two 離騷
        // pages: 107 pages and 109 hits.
        Search(*frame, QStringLiteral("詩 離"), true);
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 107 頁で、109 箇所でした。"));
        CLeftForm* panel = frame->LeftForm();
        panel->Tabs()->setCurrentIndex(kStatisticsTab);
        CHitChart* chart = panel->StatisticsView()->Chart();
        QCOMPARE(chart->Bars().size(), size_t{2});  // 詩經 and 楚辭, by title
        QCOMPARE(chart->Bars()[1].name, QStringLiteral("楚辭"));
        QCOMPARE(chart->Bars()[1].hits, uint64_t{2});
        QCOMPARE(panel->StatisticsView()->Table()->model()->rowCount(), 2);
        // By volume, each volume is named with its title, and its tooltip names it whole.
        QComboBox* level = panel->StatisticsView()->LevelBox();
        // The level box's data value 3 lists volumes and 2 lists titles. A volume bar's name joins
        // title and volume with a full-width space, and its path joins slot, title and volume with
        // backslashes.
        level->setCurrentIndex(level->findData(3));
        QCOMPARE(chart->Bars()[0].name, QStringLiteral("詩經　國風"));
        QCOMPARE(chart->Bars()[0].path, QStringLiteral("詩部\\詩經\\國風"));
        level->setCurrentIndex(level->findData(2));

        const int rowHeight = chart->fontMetrics().height() + 6;
        // The click aims at the middle of the second bar's row, taking rows of font height plus 6
        // starting 2 pixels down; with a font 14 high, y = 2 + 20 + 10 = 32.
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, 2 + rowHeight + rowHeight / 2));
        // Clicking a bar narrows the results to that title and returns to the search tab: 楚辭's two
        // pages, with one hit each.
        QCOMPARE(panel->Tabs()->currentIndex(), kSearchTab);
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 2 頁で、2 箇所でした。"));
        QVERIFY(panel->NarrowingLabel()->isVisible());
        QCOMPARE(panel->NarrowingLabel()->text(), QStringLiteral("絞り込み：楚辭"));
        QCOMPARE(panel->ResultList()->topLevelItemCount(), 2);

        panel->WholeScopeButton()->click();
        QCOMPARE(Summary(*frame), QStringLiteral("全部で 107 頁で、109 箇所でした。"));
        QVERIFY(!panel->NarrowingLabel()->isVisible());
    }

    void refineAndHistory_searchInsideAndComeBackAcrossStarts()
    {
        {
            auto frame = OpenFrame(m_dir.Path());
            Search(*frame, QStringLiteral("詩 離"), true);
            // With the refine box checked, the next search runs only over the current results.
            frame->LeftForm()->RefineBox()->setChecked(true);
            Search(*frame, QStringLiteral("騷"));
            // 離 and 騷 once each on both pages of 離騷: the list answers 詩 離 and 騷 together.
            QCOMPARE(Summary(*frame), QStringLiteral("全部で 2 頁で、4 箇所でした。"));
            QCOMPARE(frame->LeftForm()->NarrowingLabel()->text(), QStringLiteral("結果内検索"));
            Search(*frame, QStringLiteral("詩"));  // nothing of 離騷 holds 詩
            QCOMPARE(Summary(*frame), QStringLiteral("全部で 0 頁で、0 箇所でした。"));
            // The way back lists the search the narrowing started from, and searches no longer
            // inside the results.
            frame->LeftForm()->WholeScopeButton()->click();
            QCOMPARE(Summary(*frame), QStringLiteral("全部で 107 頁で、109 箇所でした。"));
            QVERIFY(!frame->LeftForm()->RefineBox()->isChecked());
            QCOMPARE(frame->LeftForm()->QueryInput()->Field()->text(), QStringLiteral("詩 離"));
        }
        // A new window reads the history stored by the first one. init cleared the settings at the
        // start of this test, so only this test's searches are present.
        auto frame = OpenFrame(m_dir.Path());
        const std::vector<varo::SearchHistoryEntryTag>& history = frame->LeftForm()->Model().m_history.Entries();
        QCOMPARE(history.size(), size_t{3});
        QCOMPARE(QString::fromStdU16String(history[2].query), QStringLiteral("詩 離"));
        // Applying an entry brings back its query and its OR mode, and leaves refining off.
        frame->LeftForm()->ApplyHistoryEntry(history[2]);
        QCOMPARE(frame->LeftForm()->QueryInput()->Field()->text(), QStringLiteral("詩 離"));
        QVERIFY(frame->LeftForm()->findChild<QAbstractButton*>(IdName(IDC_OR))->isChecked());
        QVERIFY(!frame->LeftForm()->RefineBox()->isChecked());
    }

    void resultList_sortsEveryColumnBothWaysAndExports()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QStringLiteral("詩 離"), true);
        CSortListCtrl* list = frame->LeftForm()->ResultList();
        // The list has five columns, the last being the hit count. It starts sorted on column 3,
        // so its first row is 國風's first page with 3 hits.
        QCOMPARE(list->columnCount(), 5);
        QCOMPARE(list->headerItem()->text(4), QStringLiteral("箇所"));
        QCOMPARE(list->header()->sortIndicatorSection(), 3);
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("3"));  // label 1 of 國風
        // The header signal is emitted directly. The first click on a new column sorts ascending,
        // bringing a 1-hit page to the top, and the second click reverses the order.
        emit list->columnClicked(4);
        QCOMPARE(list->header()->sortIndicatorSection(), 4);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("1"));
        emit list->columnClicked(4);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("3"));

        TempDir out;
        const QString tsv = varo::test::ToQString(out.Path() / "list.tsv");
        // The interceptor answers the save dialog with the path of the test's own file.
        SetSaveDialogInterceptor([tsv](const QString&) { return tsv; });
        QVERIFY(SaveTableAs(frame.get(), QStringLiteral("検索結果"),
                            varo::ResultTable(frame->LeftForm()->Model().m_resultList.m_results)));
        QFile file(tsv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The written table has six columns, one more than the list: the page record number
        // follows the label, 0 for the first page.
        QCOMPARE(lines.value(0), QStringLiteral("類別\t書名\t巻\t頁\t頁番号\t箇所"));
        QCOMPARE(lines.value(1), QStringLiteral("詩部\t詩經\t國風\t1\t0\t3"));
        // The header, 107 result rows and the empty piece after the final newline make 109.
        QCOMPARE(lines.size(), 107 + 2);

        const QString csv = varo::test::ToQString(out.Path() / "list.csv");
        // A cell holding a comma, written to a .csv path, comes out quoted, and the line ends with
        // CR LF.
        QVERIFY(WriteTableFile(csv, {{u"a,b"}}));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        QCOMPARE(csvFile.readAll(), QByteArray("\xEF\xBB\xBF\"a,b\"\r\n"));

        // A path inside a folder that does not exist makes the write fail: SaveTableAs returns
        // false and shows exactly one message.
        SetSaveDialogInterceptor(
            [&out](const QString&) { return varo::test::ToQString(out.Path() / "missing" / "list.tsv"); });
        QVERIFY(!SaveTableAs(frame.get(), QStringLiteral("x"), {{u"a"}}));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].startsWith(QStringLiteral("ファイルに書き出せませんでした")));
    }

    void copyCitation_putsTheSelectionAndWhereItComesFrom()
    {
        auto frame = OpenFrame(m_dir.Path());
        Search(*frame, QStringLiteral("詩"));
        CSortListCtrl* list = frame->LeftForm()->ResultList();
        list->setCurrentItem(list->topLevelItem(1));  // 國風, label 2
        CVaroView* view = frame->GetRightPane();
        // Nothing is selected in the page yet, so the copy is refused with one message.
        QVERIFY(!view->CopyCitation());
        QCOMPARE(m_messages.size(), 1);

        view->SelectAllText();
        QVERIFY(view->CopyCitation());
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("詩之云")));
        // The default format ends the copy with a line naming slot, title, volume and page label.
        QVERIFY(copied.endsWith(QStringLiteral("\n詩部『詩經』國風、2頁")));
        CVaroView::SetCitationFormat(QStringLiteral("（{title}・{volume}・{label}）"));
        QVERIFY(view->CopyCitation());
        QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("\n（詩經・國風・2）")));

        // The format dialog puts the placeholders in by name and shows the line for the page.
        varo::test::OnNextModal([](QWidget* dialog) {
            auto* format = qobject_cast<CCitationFormatDialog*>(dialog);
            QVERIFY(format != nullptr);
            format->Field()->clear();
            // Each named button inserts its placeholder at the cursor. The preview fills the
            // placeholders from the shown page, 詩經 and 2.
            format->findChild<QPushButton*>(QStringLiteral("{書名}"))->click();
            format->Field()->insert(QStringLiteral(" p."));
            format->findChild<QPushButton*>(QStringLiteral("{頁}"))->click();
            QCOMPARE(format->Preview()->text(), QStringLiteral("例：詩經 p.2"));
            format->accept();
        });
        view->EditCitationFormat();
        QCOMPARE(CVaroView::CitationFormat(), QStringLiteral("{書名} p.{頁}"));
    }

private:
    // HOME for this run, where the settings store and the history lie.
    TempDir m_home;
    TempDir m_dir;
    // Texts of the message boxes shown since the current test began.
    QStringList m_messages;
};

QTEST_MAIN(ResearchTest)
#include "research_test.moc"
