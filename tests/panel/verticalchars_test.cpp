// The characters of a vertical column: their vertical forms and orientations, and where a column
// may break, from Unicode's tables.
#include "panel/verticalchars.h"
#include "tests/panel/linebreakcases.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varo {
namespace {

TEST(VerticalChars, PunctuationTakesVerticalFormsAndLettersTurn)
{
    using enum Orientation;
    using enum BreakClass;
    const struct {
        char32_t c;
        Orientation orientation;
        char32_t form;
        BreakClass breakClass;
    } cases[] = {
        {U'漢', kUpright, 0, kOther},
        {U'𩙫', kUpright, 0, kOther},      // beyond the basic plane
        {U'\uE000', kUpright, 0, kOther},  // private use: an ideograph form of the collection
        {U'、', kUprightForm, 0xFE11, kClosing},
        {U'。', kUprightForm, 0xFE12, kClosing},
        {U'，', kUprightForm, 0xFE10, kClosing},  // through its <wide> form
        {U'：', kRotatedForm, 0xFE13, kNonStarter},
        {U'！', kUprightForm, 0xFE15, kNonStarter},
        {U'「', kRotatedForm, 0xFE41, kOpening},
        {U'」', kRotatedForm, 0xFE42, kClosing},
        {U'《', kRotatedForm, 0xFE3D, kOpening},
        {U'〔', kRotatedForm, 0xFE39, kOpening},
        {U'（', kRotatedForm, 0xFE35, kOpening},
        {U'ー', kRotatedForm, 0, kNonStarter},  // no form: rotated
        {U'々', kUpright, 0, kNonStarter},
        {U'“', kRotated, 0, kOpening},  // quotation marks open and close, as in CJK text
        {U'’', kRotated, 0, kClosing},
        {U'"', kRotated, 0, kQuotation},
        {U'…', kRotated, 0, kInseparable},
        {U'—', kRotated, 0, kDash},
        {U'A', kRotated, 0, kAlphanumeric},
        {U'7', kRotated, 0, kAlphanumeric},
        {U'Ａ', kUpright, 0, kOther},          // full width stands upright
        {U'\uFE00', kRotated, 0, kCombining},  // variation selector
        {U'\U000E0100', kRotated, 0, kCombining},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(OrientationOf(c.c), c.orientation);
        EXPECT_EQ(VerticalFormOf(c.c), c.form);
        EXPECT_EQ(BreakClassOf(c.c), c.breakClass);
    }
}

// The standard's own test cases for the classes the columns break by: '÷' where a line may
// break, '×' where it may not.
TEST(VerticalChars, BreaksFollowTheStandardsTestCases)
{
    for (const char* line : test::kLineBreakCases) {
        std::istringstream in(line);
        std::string mark, code;
        std::vector<char32_t> codes;
        std::vector<bool> breaks;
        in >> mark;
        while (in >> code >> mark) {
            codes.push_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
            breaks.push_back(mark == "÷");
        }
        for (size_t i = 0; i + 1 < codes.size(); ++i)
            EXPECT_EQ(CanBreakBetween(BreakClassOf(codes[i]), BreakClassOf(codes[i + 1])), breaks[i]) << line;
    }
    EXPECT_GT(std::size(test::kLineBreakCases), 200u);
}

}  // namespace
}  // namespace varo
