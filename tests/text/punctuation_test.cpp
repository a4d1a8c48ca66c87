#include "text/punctuation.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

TEST(Punctuation, isTheEditorsMarksNotTheText)
{
    for (char32_t c : std::u32string(U"，。、；：！？「」『』（）《》〈〉【】〔〕…—–・·‘’“”﹁﹂︰﹐｡､･"))
        EXPECT_TRUE(IsPunctuation(c)) << static_cast<uint32_t>(c);
    for (char32_t c : std::u32string(U"之乎者也々〆ぁア𠀀\uE000　 a.,?*～＋＄0"))
        EXPECT_FALSE(IsPunctuation(c)) << static_cast<uint32_t>(c);
}

// A query loses its punctuation but keeps its wildcards, the full-width '？' among them.
TEST(Punctuation, queriesKeepTheirWildcards)
{
    EXPECT_EQ(DropPunctuation(u"白日依山盡，黃河。"), u"白日依山盡黃河");
    EXPECT_EQ(DropPunctuation(u"明？月 學*習「之」"), u"明？月 學*習之");
    EXPECT_EQ(PunctuationOf(u"白日，依山。盡，黃？河"), u"，。");
    EXPECT_EQ(PunctuationOf(u"白日依山盡"), u"");
}

}  // namespace
}  // namespace varo
