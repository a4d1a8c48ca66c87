// The page in vertical columns as a reader uses it: it starts at the right and reads on to the
// left by wheel and keys, selection copies in reading order, the place holds through a change of
// height or zoom, the marks stand on their characters, and printing fills sheets from the right.
#include "shell/varoview.h"
#include "shell/verticalview.h"
#include "store/pagemarkup.h"
#include "tests/shell/shellfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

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

QFont PageFont(qreal points)
{
    QFont font(QStringLiteral("Noto Serif CJK TC"));
    font.setPointSizeF(points);
    return font;
}

}  // namespace

class VerticalViewTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtTheRightAndReadsOnToTheLeft()
    {
        CVerticalView view;
        view.SetPageFont(PageFont(14));
        view.resize(500, 400);
        view.show();
        view.SetPage(Poems(20));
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
        view.SetPageFont(PageFont(14));
        view.resize(500, 300);
        view.show();
        view.SetPage(Poems(1));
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
        view.SetPageFont(PageFont(14));
        view.resize(600, 500);
        view.show();
        view.SetPage(Poems(30));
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
        view.SetPageFont(PageFont(16));
        view.resize(400, 300);
        view.show();
        view.SetPage("<p>床前" + QByteArray(varo::kHighlightStart.data()) + "明月</b>光疑是地上霜</p>");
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

QTEST_MAIN(VerticalViewTest)
#include "vertical_test.moc"
