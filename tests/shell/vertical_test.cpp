// The page in vertical columns as a reader uses it: it starts at the right and reads on to the
// left by wheel and keys, selection copies in reading order, the place holds through a change of
// height or zoom, the marks stand on their characters, and printing fills sheets from the right.
#include "shell/findbar.h"
#include "shell/settings.h"
#include "shell/varoview.h"
#include "shell/verticalview.h"
#include "store/pagemarkup.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

using namespace varo::shell;
using varo::test::Idle;
using varo::test::OpenFrame;
using varo::test::SearchAndOpen;
using varo::test::TempDir;

namespace {

QByteArray Poems(int count)
{
    QByteArray html = "<html><head><title>T</title></head><body><table><tr><TD>卷一</TD><TD>";
    for (int poem = 0; poem < count; ++poem) {
        html += "<h4>題" + QByteArray::number(poem) + "</h4><p>" + QByteArray(varo::kAnnotationStart.data()) +
                "〔唐〕李白</font></p>";
        html += "<p>床前明月光，疑是地上霜。</p><p>舉頭望明月，低頭思故鄉。</p>";
    }
    return html + "</TD></tr></table></body></html>";
}

// The viewport point at the middle of a glyph's box.
QPoint CentreOf(const CVerticalView& view, const varo::VerticalGlyphTag& glyph)
{
    const auto& first = view.Layout().Columns().front();
    // The first column stands at the right, a side margin from the view's edge, at the start.
    const double em = view.PageFont().pointSizeF() * view.logicalDpiY() / 72.0;
    const double originX = view.viewport()->width() - CVerticalView::kSideMargin * em - (first.x + first.width) +
                           view.horizontalScrollBar()->value();
    const double originY = CVerticalView::kTopMargin * em - view.verticalScrollBar()->value();
    return QPoint(static_cast<int>(originX + glyph.x + glyph.width / 2),
                  static_cast<int>(originY + glyph.y + glyph.height / 2));
}

// The characters of a text without blanks, line ends and a text document's table markers.
QString Characters(const QString& text)
{
    QString characters;
    for (QChar c : text) {
        if (!c.isSpace() && c.unicode() != 0xFFFC && (c.unicode() < 0xFDD0 || c.unicode() > 0xFDEF))
            characters += c;
    }
    return characters;
}

QFont PageFont(qreal points)
{
    QFont font(QStringLiteral("Noto Serif CJK TC"));
    font.setPointSizeF(points);
    return font;
}

// Shows a page in a vertical view of a size, the page font at points.
void Show(CVerticalView& view, QSize size, qreal points, const QByteArray& html)
{
    view.SetPageFont(PageFont(points));
    view.resize(size);
    view.show();
    view.SetPage(html);
}

}  // namespace

class VerticalViewTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtTheRightAndReadsOnToTheLeft()
    {
        CVerticalView view;
        Show(view, QSize(500, 400), 14, Poems(20));
        QScrollBar* bar = view.horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
        // The columns fill the view's height, and nothing more: no scrolling down.
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
        // The first column stands at the right edge.
        const QPoint first = CentreOf(view, view.Layout().Glyphs().front());
        QVERIFY(first.x() > view.viewport()->width() - 60);
        QCOMPARE(view.TopPosition(), 0);

        QTest::keyClick(&view, Qt::Key_Left);
        const int afterArrow = bar->value();
        QVERIFY(afterArrow > 0);
        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY(bar->value() > afterArrow + 200);
        QVERIFY(view.TopPosition() > 0);
        const int beforeBack = bar->value();
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(bar->value(), beforeBack - afterArrow);
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);

        // The wheel turned towards the reader reads on.
        QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QVERIFY(bar->value() > 0);
    }

    void dragSelectsAndCopiesInReadingOrder()
    {
        CVerticalView view;
        Show(view, QSize(500, 300), 14, Poems(1));
        const auto& glyphs = view.Layout().Glyphs();
        const varo::VerticalPageTag& page = view.Page();
        // From the poem's title across the author line into the first line of verse.
        const auto& title = glyphs[2];   // 題
        const auto& verse = glyphs[12];  // 月, in the first line of verse
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          CentreOf(view, title) - QPoint(0, static_cast<int>(title.height / 4)));
        QTest::mouseMove(view.viewport(), CentreOf(view, verse) + QPoint(0, static_cast<int>(verse.height / 4)));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                            CentreOf(view, verse) + QPoint(0, static_cast<int>(verse.height / 4)));
        QVERIFY(view.HasSelection());
        const QString expected =
            QString::fromStdU16String(page.text.substr(title.textBegin, verse.TextEnd() - title.textBegin));
        QCOMPARE(view.SelectedText(), expected);
        QVERIFY(expected.contains(QLatin1Char('\n')));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        // A double click takes the line under it.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(view, verse));
        QCOMPARE(view.SelectedText(), QStringLiteral("床前明月光，疑是地上霜。"));
        view.SelectAll();
        QCOMPARE(view.SelectedText(), QString::fromStdU16String(page.text));
    }

    void keepsTheReadersColumnThroughHeightAndZoom()
    {
        CVerticalView view;
        Show(view, QSize(600, 500), 14, Poems(30));
        const int position = static_cast<int>(view.Page().text.find(u"題17"));
        view.ScrollToPosition(position);
        const int top = view.TopPosition();
        QVERIFY(top <= position && position - top < 20);
        view.resize(600, 320);
        QTest::qWait(10);
        QVERIFY(view.TopPosition() <= position && position - view.TopPosition() < 20);
        view.SetPageFont(PageFont(24));
        QVERIFY(view.TopPosition() <= position && position - view.TopPosition() < 20);
    }

    // The renderer's highlight and the current hit are painted behind their characters.
    void marksStandOnTheirCharacters()
    {
        CVerticalView view;
        Show(view, QSize(400, 300), 16,
             "<p>床前" + QByteArray(varo::kHighlightStart.data()) + "明月</b>光疑是地上霜</p>");
        const auto& glyphs = view.Layout().Glyphs();
        view.SetCurrentHit({{4, 5}});  // 光
        // The share of a glyph's box painted in a colour: the background shows between the
        // character's strokes.
        const auto share = [&view](const varo::VerticalGlyphTag& glyph, const QColor& colour) {
            const QImage image = view.viewport()->grab().toImage();
            const QPoint centre = CentreOf(view, glyph);
            int count = 0;
            int all = 0;
            for (int dx = -4; dx <= 4; ++dx) {
                for (int dy = -4; dy <= 4; ++dy, ++all)
                    count += image.pixelColor(centre + QPoint(dx * static_cast<int>(glyph.width) / 10,
                                                              dy * static_cast<int>(glyph.height) / 10)) == colour;
            }
            return static_cast<double>(count) / all;
        };
        QVERIFY(share(glyphs[2], QColor(0xD9, 0xD9, 0xD9)) >= 0.25);
        QVERIFY(share(glyphs[4], CVaroView::kCurrentHitColour) >= 0.25);
        QVERIFY(share(glyphs[0], view.palette().color(QPalette::Base)) >= 0.25);
        QCOMPARE(share(glyphs[0], CVaroView::kCurrentHitColour), 0.0);
        view.SetFindMarks({{0, 2}}, 0);
        QVERIFY(share(glyphs[0], CVaroView::kCurrentFindMatchColour) >= 0.25);
    }

    // A page longer than the vertical view sets ends with a line that says so and where to read
    // on, rather than stopping without a word.
    void longPageEndsWithANotice()
    {
        CVerticalView view;
        view.resize(400, 300);
        QByteArray html = "<p>";
        for (int i = 0; i < (1 << 20) / 8 + 10; ++i)
            html += "天地玄黃宇宙洪荒";
        view.SetPage(html);
        const std::u16string& text = view.Page().text;
        QVERIFY(view.Page().truncated);
        QVERIFY(text.ends_with(u"横書きで読めます：「表示」→「縦書き」）"));
        QVERIFY(view.Layout().Glyphs().back().style & varo::kPageAnnotation);
    }

    void printsColumnsOnSheetsFromTheRight()
    {
        TempDir dir;
        CVerticalView view;
        view.SetPageFont(PageFont(14));
        view.SetPage(Poems(40));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((dir.Path() / "vertical.pdf").string()));
        std::vector<std::pair<int, int>> sheets;
        view.Print(&printer, [&sheets](QPainter&, const QRectF& text, int sheet, int count) {
            QVERIFY(text.width() > 0 && text.height() > 0);
            sheets.emplace_back(sheet, count);
        });
        QVERIFY(sheets.size() > 1);
        for (size_t i = 0; i < sheets.size(); ++i)
            QCOMPARE(sheets[i], std::make_pair(static_cast<int>(i) + 1, static_cast<int>(sheets.size())));
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);
    }
};

// The text view in its vertical mode, in the main window: the key, the menu's check and the
// choice across starts, the hit commands, copy, find, citation, printing and the place.
class VerticalModeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        varo::test::IsolateSettings();
        varo::test::WriteShellCollection(m_dir.Path());
    }

    void init() { OpenSettings()->clear(); }

    void keySwitchesTheViewAndTheChoiceIsKept()
    {
        {
            auto frame = OpenFrame(m_dir.Path());
            CVaroView* view = frame->GetRightPane();
            SearchAndOpen(*frame, QStringLiteral("詩 云"));
            const QString horizontalHit = view->toPlainText().mid(view->CurrentHit().first, view->CurrentHit().second);
            view->setFocus();
            QTest::keyClick(frame.get(), Qt::Key_T, Qt::ControlModifier);
            Idle();
            QVERIFY(view->IsVertical());
            QVERIFY(view->VerticalView()->isVisible());
            QVERIFY(frame->Action(ID_VIEW_VERTICAL)->isChecked());
            // The same page, and the same hit marked.
            const varo::VerticalPageTag& page = view->VerticalView()->Page();
            QCOMPARE(Characters(QString::fromStdU16String(page.text)), Characters(view->document()->toRawText()));
            const auto hit = view->VerticalView()->CurrentHit();
            QCOMPARE(hit.size(), size_t{1});
            QCOMPARE(QString::fromStdU16String(page.text.substr(hit[0].begin, hit[0].end - hit[0].begin)),
                     horizontalHit);
            // F3 moves to the next hit in the vertical view too.
            frame->RunCommand(ID_NEXT_HIT);
            Idle();
            QVERIFY(view->VerticalView()->CurrentHit().at(0).begin > hit[0].begin);
        }
        auto frame = OpenFrame(m_dir.Path());
        frame->RestoreState();
        Idle();
        QVERIFY(frame->GetRightPane()->IsVertical());
        QVERIFY(frame->Action(ID_VIEW_VERTICAL)->isChecked());
        frame->RunCommand(ID_VIEW_VERTICAL);
        Idle();
        QVERIFY(!frame->GetRightPane()->IsVertical());
        QVERIFY(!frame->GetRightPane()->VerticalView()->isVisible());
        QVERIFY(!frame->Action(ID_VIEW_VERTICAL)->isChecked());
    }

    void copyFindCitationAndPrintWorkOnTheColumns()
    {
        auto frame = OpenFrame(m_dir.Path());
        CVaroView* view = frame->GetRightPane();
        SearchAndOpen(*frame, QStringLiteral("詩 云"));
        view->setFocus();
        view->OpenFindBar();
        varo::test::TypeText(view->FindBar()->Field(), QStringLiteral("之"));
        const size_t horizontalMatches = view->PageFind().Count();
        QTest::keyClick(view->FindBar()->Field(), Qt::Key_Escape);
        frame->RunCommand(ID_VIEW_VERTICAL);
        Idle();
        const varo::VerticalPageTag& page = view->VerticalView()->Page();

        view->OpenFindBar();
        QCOMPARE(view->PageFind().Count(), horizontalMatches);
        QVERIFY(view->FindBar()->geometry().bottom() > view->height() / 2);  // below the columns' tops
        QTest::keyClick(view->FindBar()->Field(), Qt::Key_Escape);

        Idle();
        QVERIFY(!frame->Action(ID_EDIT_COPY)->isEnabled());
        frame->RunCommand(ID_EDIT_SELECT_ALL);
        Idle();
        QVERIFY(frame->Action(ID_EDIT_COPY)->isEnabled());
        frame->RunCommand(ID_EDIT_COPY);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdU16String(page.text));

        view->VerticalView()->Select(0, 2);
        QVERIFY(view->CopyCitation());
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QString::fromStdU16String(page.text.substr(0, 2)) +
                                                                QLatin1Char('\n')));

        TempDir dir;
        QPrinter& printer = CVaroView::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(varo::test::ToQString(dir.Path() / "vertical.pdf"));
        QVERIFY(view->PrintNow());
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);
        printer.setOutputFileName(QString());
    }

    // A place in the page (what back and forward and the next start come back to) carries over
    // from one view to the other.
    void placeCarriesOverBetweenTheViews()
    {
        TempDir dir;
        QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>";
        for (int line = 0; line < 200; ++line)
            html += "<p>第" + QByteArray::number(line) + "行 學而時習之 不亦說乎</p>";
        QFile file(varo::test::ToQString(dir.Path() / "page.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(html + "</body></html>");
        file.close();
        CVaroView view;
        view.resize(700, 500);
        view.show();
        view.Navigate(file.fileName());
        const QString text = view.document()->toRawText();
        const int place = static_cast<int>(text.indexOf(QStringLiteral("第150行")));
        view.SetVertical(true);
        view.ScrollToPosition(place);
        const int top = view.TopPosition();
        QVERIFY(top <= place && top > place - 40);
        view.SetVertical(false);
        const int back = view.TopPosition();
        QVERIFY(back <= place && back > place - 40);
    }

private:
    TempDir m_dir;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    VerticalViewTest view;
    VerticalModeTest mode;
    return QTest::qExec(&view, argc, argv) | QTest::qExec(&mode, argc, argv);
}
#include "vertical_test.moc"
