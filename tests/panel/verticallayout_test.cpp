// Setting a page in vertical columns: where each character goes, the line-breaking rules, 割注,
// hits across a column end, characters beyond the basic plane, and the way back from a point or
// a stretch of text to the page's text.
#include "panel/verticalchars.h"
#include "panel/verticallayout.h"
#include "store/pagemarkup.h"
#include "text/codeconverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace varo {
namespace {

constexpr double kEm = 10;

std::string Note(std::string_view text)
{
    return std::string(kAnnotationStart) + std::string(text) + std::string(kAnnotationEnd);
}

// A page and its layout in columns of a height in ems.
struct LaidPage {
    LaidPage(const std::string& html, double heightInEms, std::function<double(char32_t)> rotatedAdvance = {})
        : page(ReadVerticalPage(html))
    {
        layout.Layout(page,
                      {.em = kEm, .columnHeight = heightInEms * kEm, .rotatedAdvance = std::move(rotatedAdvance)});
    }

    std::u16string GlyphText(const VerticalGlyphTag& glyph) const
    {
        return page.text.substr(glyph.textBegin, glyph.textLength);
    }

    // Each column's text, its 割注 halves in brackets: the right one, then the left one.
    std::vector<std::u16string> ColumnTexts() const
    {
        std::vector<std::u16string> texts;
        for (const VerticalColumnTag& column : layout.Columns()) {
            std::u16string text;
            const double centre = column.x + column.width / 2;
            int lane = 0;
            for (uint32_t g = column.firstGlyph; g < column.endGlyph; ++g) {
                const VerticalGlyphTag& glyph = layout.Glyphs()[g];
                const int glyphLane = glyph.x + glyph.width / 2 > centre + 0.1   ? 1
                                      : glyph.x + glyph.width / 2 < centre - 0.1 ? 2
                                                                                 : 0;
                if (glyphLane != lane)
                    text += glyphLane == 1 ? u"[" : glyphLane == 2 ? u"|" : u"]";
                lane = glyphLane;
                text += GlyphText(glyph);
            }
            if (lane != 0)
                text += u"]";
            texts.push_back(text);
        }
        return texts;
    }

    // The text read back column by column, a line end where the columns' line changes.
    std::u16string ReadBack() const
    {
        std::u16string text;
        for (size_t c = 0; c < layout.Columns().size(); ++c) {
            const VerticalColumnTag& column = layout.Columns()[c];
            if (c > 0 && column.line != layout.Columns()[c - 1].line)
                text += u'\n';
            for (uint32_t g = column.firstGlyph; g < column.endGlyph; ++g)
                text += GlyphText(layout.Glyphs()[g]);
        }
        return text;
    }

    VerticalPageTag page;
    CVerticalLayout layout;
};

TEST(VerticalLayout, ColumnsRunDownAndFromRightToLeft)
{
    const LaidPage laid("<p>一二三四五六七八九十</p><p>甲</p><br><p>乙</p>", 4);
    EXPECT_EQ(laid.ColumnTexts(), (std::vector<std::u16string>{u"一二三四", u"五六七八", u"九十", u"甲", u"", u"乙"}));
    EXPECT_EQ(laid.ReadBack(), laid.page.text);

    const auto& columns = laid.layout.Columns();
    const auto& glyphs = laid.layout.Glyphs();
    EXPECT_DOUBLE_EQ(columns[0].x + columns[0].width, laid.layout.Width());
    EXPECT_DOUBLE_EQ(columns.back().x, 0);
    for (size_t c = 1; c < columns.size(); ++c)
        EXPECT_DOUBLE_EQ(columns[c - 1].x - (columns[c].x + columns[c].width), kColumnGap * kEm);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(glyphs[static_cast<size_t>(i)].y, static_cast<float>(i * kEm));
        EXPECT_FLOAT_EQ(glyphs[static_cast<size_t>(i)].x, static_cast<float>(columns[0].x));
    }
    EXPECT_DOUBLE_EQ(laid.layout.Height(), 4 * kEm);
    EXPECT_EQ(columns[4].firstGlyph, columns[4].endGlyph);  // the empty line
    EXPECT_EQ(columns[3].line, 1u);
}

// 、。，． hang below a full column; other closing marks take the character before them along;
// an opening mark never ends a column; …… and —— stay together.
TEST(VerticalLayout, NoColumnStartsWithAClosingMark)
{
    const struct {
        const char* line;
        double height;
        std::vector<std::u16string> columns;
    } cases[] = {
        {"一二三。四五", 3, {u"一二三。", u"四五"}},
        {"一二三，四五", 3, {u"一二三，", u"四五"}},
        {"一二三」四五", 3, {u"一二", u"三」四", u"五"}},
        {"一二三。」四", 3, {u"一二", u"三。」", u"四"}},
        {"一二三々四", 3, {u"一二", u"三々四"}},
        {"一二三！四", 3, {u"一二", u"三！四"}},
        {"一二「三四", 3, {u"一二", u"「三四"}},
        {"一二三……", 3, {u"一二", u"三……"}},
        {"一二——三", 2.5, {u"一二", u"——三"}},
        // Nowhere to break within the characters a column may take along: it breaks where the
        // room ends.
        {"一」」」」」", 2, {u"一」", u"」」", u"」」"}},
    };
    for (const auto& c : cases) {
        const LaidPage laid(std::string("<p>") + c.line + "</p>", c.height);
        EXPECT_EQ(laid.ColumnTexts(), c.columns) << c.line;
    }
}

// A mark that hangs reaches below the column's height; the layout's height takes it in.
TEST(VerticalLayout, HangingMarkReachesBelowTheColumn)
{
    const LaidPage laid("<p>一二三。</p>", 3);
    EXPECT_FLOAT_EQ(laid.layout.Glyphs()[3].y, static_cast<float>(3 * kEm));
    EXPECT_DOUBLE_EQ(laid.layout.Height(), 4 * kEm);
    EXPECT_EQ(laid.layout.Glyphs()[3].form, U'\uFE12');
}

// An annotation inside a line of main text: two half-size columns side by side, the longer half
// on the right, continued in the next column; main text goes on under it.
TEST(VerticalLayout, AnnotationInsideALineIsSetInTwoHalves)
{
    const struct {
        std::string html;
        double height;
        std::vector<std::u16string> columns;
    } cases[] = {
        {"<p>正文" + Note("一二三四五六") + "後</p>", 10, {u"正文[一二三|四五六]後"}},
        {"<p>正文" + Note("一二三四五") + "後</p>", 10, {u"正文[一二三|四五]後"}},
        {"<p>正文" + Note("一二三四五六七八九十") + "後</p>", 4, {u"正文[一二三四|五六七八]", u"[九|十]後"}},
        {"<p>正文正文" + Note("一二三") + "後</p>", 4, {u"正文正文", u"[一二|三]後"}},
        {"<p>" + Note("注") + "正文</p>", 4, {u"[注]正文"}},
        // The left half does not start with a closing mark either.
        {"<p>正" + Note("一二。三") + "</p>", 10, {u"正[一二。|三]"}},
    };
    for (const auto& c : cases) {
        const LaidPage laid(c.html, c.height);
        EXPECT_EQ(laid.ColumnTexts(), c.columns) << c.html;
        EXPECT_EQ(laid.ReadBack(), laid.page.text);
    }

    const LaidPage laid("<p>正文" + Note("一二三四五六") + "後</p>", 10);
    const auto& glyphs = laid.layout.Glyphs();
    EXPECT_FLOAT_EQ(glyphs[2].size, static_cast<float>(kSplitNoteScale * kEm));
    EXPECT_FLOAT_EQ(glyphs[2].y, static_cast<float>(2 * kEm));    // 一, right half
    EXPECT_FLOAT_EQ(glyphs[5].y, static_cast<float>(2 * kEm));    // 四, left half, level with it
    EXPECT_FLOAT_EQ(glyphs[8].y, static_cast<float>(3.5 * kEm));  // 後, under the three rows
    EXPECT_GT(glyphs[2].x, glyphs[5].x);
}

TEST(VerticalLayout, AnnotationLinesAndHeadingsTakeTheirSizes)
{
    const LaidPage laid("<h4>題</h4><h1>大</h1><p>" + Note("〔唐〕李白") + "</p><p>詩</p>", 10);
    const auto& glyphs = laid.layout.Glyphs();
    EXPECT_FLOAT_EQ(glyphs[0].size, static_cast<float>(kEm));
    EXPECT_TRUE(glyphs[0].style & kPageBold);
    EXPECT_FLOAT_EQ(glyphs[1].size, static_cast<float>(HeadingScale(1) * kEm));
    EXPECT_DOUBLE_EQ(laid.layout.Columns()[1].width, HeadingScale(1) * kEm);
    EXPECT_FLOAT_EQ(glyphs[2].size, static_cast<float>(kAnnotationLineScale * kEm));  // a line of its own
    EXPECT_EQ(laid.ColumnTexts()[2], u"〔唐〕李白");
    EXPECT_EQ(glyphs[2].form, U'\uFE39');
    EXPECT_FALSE(glyphs.back().style & kPageBold);
}

// Latin letters and digits turn, taking their width as their length down the column.
TEST(VerticalLayout, RotatedCharactersTakeTheirWidth)
{
    const LaidPage laid("<p>ab漢</p>", 10, [](char32_t) { return 0.6; });
    const auto& glyphs = laid.layout.Glyphs();
    EXPECT_TRUE(glyphs[0].rotated);
    EXPECT_FLOAT_EQ(glyphs[0].height, static_cast<float>(0.6 * kEm));
    EXPECT_FLOAT_EQ(glyphs[2].y, static_cast<float>(1.2 * kEm));
    EXPECT_FALSE(glyphs[2].rotated);
}

TEST(VerticalLayout, SupplementaryCharactersAndVariationSelectorsAreOneCharacter)
{
    const LaidPage laid("<p>一𩙫葛\xF3\xA0\x84\x80二</p>", 10);  // 葛 with the variation selector U+E0100
    const auto& glyphs = laid.layout.Glyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(laid.GlyphText(glyphs[1]), u"𩙫");
    EXPECT_EQ(glyphs[2].textLength, 3);
    EXPECT_FLOAT_EQ(glyphs[3].y, static_cast<float>(3 * kEm));
    // A point on 𩙫 names the position before or after it, never one inside it.
    const double x = glyphs[1].x + glyphs[1].width / 2;
    EXPECT_EQ(laid.layout.PositionAt(x, glyphs[1].y + 1), 1u);
    EXPECT_EQ(laid.layout.PositionAt(x, glyphs[1].y + glyphs[1].height - 1), 3u);
    EXPECT_EQ(laid.layout.RangeBoxes(1, 3).size(), 1u);
}

// A hit that runs over a column's end is covered by a box in each column.
TEST(VerticalLayout, RangeAcrossAColumnEndHasABoxInEachColumn)
{
    const LaidPage laid("<p>一二" + std::string(kHighlightStart) + "三四五" + std::string(kHighlightEnd) + "六</p>", 3);
    const auto boxes = laid.layout.RangeBoxes(2, 5);
    ASSERT_EQ(boxes.size(), 2u);
    const auto& columns = laid.layout.Columns();
    EXPECT_DOUBLE_EQ(boxes[0].x, columns[0].x);
    EXPECT_DOUBLE_EQ(boxes[0].y, 2 * kEm);
    EXPECT_DOUBLE_EQ(boxes[0].height, kEm);
    EXPECT_DOUBLE_EQ(boxes[1].x, columns[1].x);
    EXPECT_DOUBLE_EQ(boxes[1].y, 0);
    EXPECT_DOUBLE_EQ(boxes[1].height, 2 * kEm);
    EXPECT_EQ(laid.layout.ColumnOf(4), 1u);
    EXPECT_DOUBLE_EQ(laid.layout.PositionBox(4).y, kEm);
    EXPECT_TRUE(laid.layout.RangeBoxes(3, 3).empty());
}

// From a point back to the text: before or after the character under it, the nearest column
// from a gap, the page's ends beyond its first and last columns.
TEST(VerticalLayout, PointsMapBackToTextPositions)
{
    const LaidPage laid("<p>一二三</p><p>四五</p><br>", 10);
    const auto& columns = laid.layout.Columns();
    const auto& glyphs = laid.layout.Glyphs();
    for (const VerticalGlyphTag& glyph : glyphs) {
        const double x = glyph.x + glyph.width / 2;
        EXPECT_EQ(laid.layout.PositionAt(x, glyph.y + 1), glyph.textBegin);
        EXPECT_EQ(laid.layout.PositionAt(x, glyph.y + glyph.height - 1), glyph.TextEnd());
    }
    EXPECT_EQ(laid.layout.PositionAt(laid.layout.Width() + 5, 5), 0u);
    EXPECT_EQ(laid.layout.PositionAt(-5, 5), laid.page.text.size());
    EXPECT_EQ(laid.layout.PositionAt(columns[2].x + 1, 5), columns[2].textBegin);  // the empty line
    // Below a column's last character: after it. In the gap, the nearer column.
    EXPECT_EQ(laid.layout.PositionAt(columns[1].x + 1, 9 * kEm), 6u);
    EXPECT_EQ(laid.layout.PositionAt(columns[0].x - 1, 2), 0u);
    EXPECT_EQ(laid.layout.PositionAt(columns[1].x + columns[1].width + 1, 2), 4u);

    const auto [first, end] = laid.layout.ColumnsBetween(columns[1].x + 1, columns[0].x + 1);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 2u);
}

// Random pages of text, punctuation, Latin letters, characters beyond the basic plane,
// annotations, headings and line breaks, at column heights from less than a character up:
// every character is set once and in order, inside its column, and columns do not overlap.
TEST(VerticalLayout, AnyPageReadsBackInColumnOrder)
{
    const char* pieces[] = {"一",
                            "二",
                            "。",
                            "、",
                            "「",
                            "」",
                            "…",
                            "—",
                            "A",
                            "b",
                            "𩙫",
                            "\xEE\x80\x80",
                            " ",
                            "<br>",
                            "</p><p>",
                            "<h4>題</h4>",
                            "<font size=-1 color=\"#993366\">",
                            "</font>",
                            "<b style='color:red;background:#D9D9D9;'>",
                            "</b>"};
    std::mt19937 random(34);
    for (int round = 0; round < 300; ++round) {
        std::string html = "<p>";
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i)
            html += pieces[random() % std::size(pieces)];
        const double height = 0.3 + (random() % 100) / 10.0;
        const LaidPage laid(html, height, [](char32_t c) { return c == U'A' ? 0.7 : 0.4; });
        ASSERT_EQ(laid.ReadBack(), laid.page.text) << html;
        const auto& columns = laid.layout.Columns();
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) {
                ASSERT_LT(columns[c].x + columns[c].width, columns[c - 1].x + 1e-6) << html;
            }
            for (uint32_t g = columns[c].firstGlyph; g < columns[c].endGlyph; ++g) {
                const VerticalGlyphTag& glyph = laid.layout.Glyphs()[g];
                ASSERT_GE(glyph.x, columns[c].x - 1e-3) << html;
                ASSERT_LE(glyph.x + glyph.width, columns[c].x + columns[c].width + 1e-3) << html;
                ASSERT_GE(glyph.y, 0) << html;
                ASSERT_LE(glyph.y + glyph.height, laid.layout.Height() + 1e-3) << html;
            }
        }
        const auto boxes = laid.layout.RangeBoxes(0, static_cast<uint32_t>(laid.page.text.size()));
        double covered = 0;
        for (const VerticalBoxTag& box : boxes)
            covered += box.height * box.width;
        double glyphArea = 0;
        for (const VerticalGlyphTag& glyph : laid.layout.Glyphs())
            glyphArea += glyph.height * glyph.width;
        ASSERT_NEAR(covered, glyphArea, 1e-3) << html;
    }
}

// Poems as the sample holds them, at every column height from 3 to 20 characters: no column of
// a line starts with a mark that may not start one.
TEST(VerticalLayout, PoemsBreakOnlyWhereAColumnMayStart)
{
    const std::string poem =
        "<h4>喜弟淑再至為長歌</h4><p>" + Note("〔唐〕李渤") +
        "</p><p>前年別時秋九月，白露吹霜金吹烈。離鴻一別影初分，「廬山峨峨倚天碧」，捧排空崖千萬尺。</p>"
        "<p>社榜長題高士名，自負心機四十年，羞聞社客山中篇。憂時魂夢憶歸路，吾吟行路五十篇……</p>"
        "<p>子曰" +
        Note("孔子也。言學而時習之，不亦說乎。") + "：學而時習之，不亦說乎？</p>";
    for (double height = 3; height <= 20; height += 1) {
        const LaidPage laid(poem, height);
        const auto& columns = laid.layout.Columns();
        for (size_t c = 1; c < columns.size(); ++c) {
            if (columns[c].line != columns[c - 1].line)
                continue;
            const VerticalGlyphTag& first = laid.layout.Glyphs()[columns[c].firstGlyph];
            const VerticalGlyphTag& before = laid.layout.Glyphs()[columns[c].firstGlyph - 1];
            size_t at = first.textBegin;
            size_t beforeAt = before.textBegin;
            const char32_t code = CCodeConverter::DecodeUtf16(laid.page.text, at);
            const char32_t beforeCode = CCodeConverter::DecodeUtf16(laid.page.text, beforeAt);
            EXPECT_TRUE(CanBreakBetween(BreakClassOf(beforeCode), BreakClassOf(code)))
                << "height " << height << ", column " << c;
        }
    }
}

// Metrics no view gives (no size, no height, not a number) still set every character in a box of
// its own at a finite place.
TEST(VerticalLayout, MetricsOutOfReasonAreBroughtWithin)
{
    const VerticalPageTag page = ReadVerticalPage("<p>一二三AB</p>");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double em, height;
    } cases[] = {{0, 100}, {-5, 100}, {nan, 100}, {16, 0}, {16, nan}, {1e300, 1e300}, {16, -1}};
    for (const auto& c : cases) {
        CVerticalLayout layout;
        layout.Layout(page, {.em = c.em, .columnHeight = c.height, .rotatedAdvance = {}});
        ASSERT_EQ(layout.Glyphs().size(), 5u);
        for (const VerticalGlyphTag& glyph : layout.Glyphs())
            EXPECT_TRUE(std::isfinite(glyph.x) && std::isfinite(glyph.y) && glyph.height > 0)
                << c.em << " " << c.height;
        EXPECT_TRUE(std::isfinite(layout.Width()) && std::isfinite(layout.Height()));
    }
}

TEST(VerticalLayout, EmptyPageHasNoColumns)
{
    const LaidPage laid("<html><title>T</title></html>", 10);
    EXPECT_TRUE(laid.layout.Columns().empty());
    EXPECT_EQ(laid.layout.Width(), 0);
    EXPECT_EQ(laid.layout.PositionAt(5, 5), 0u);
    EXPECT_EQ(laid.layout.PositionBox(0).height, 0);
    EXPECT_TRUE(laid.layout.RangeBoxes(0, 10).empty());
}

}  // namespace
}  // namespace varo
