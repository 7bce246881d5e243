// Text helpers: comparison, quotes, lists.
#include "Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TextHelpers) {
    // One trailing backslash goes, not the whole run. StripQuote likewise takes one quote from
    // each end, and the two need not be of the same kind.
    EXPECT_EQ(RemoveBackSlash("c:\\data\\\\"), "c:\\data\\");
    EXPECT_EQ(RemoveBackSlash(""), "");
    EXPECT_EQ(StripQuote("\""), "\"");
    EXPECT_EQ(StripQuote("\"abc'"), "abc");
    EXPECT_EQ(StripQuote("''"), "");
    EXPECT_EQ(StripQuote("\"\"x\"\""), "\"x\"");
    EXPECT_TRUE(SameText("ПлОщАдь", "площадь"));
    EXPECT_TRUE(SameText("INPGTI.INI", "inpgti.ini"));
    EXPECT_FALSE(SameText("площадь", "площадь2"));
    EXPECT_EQ(FormatText("«%s» и «%s»", "а", std::string("б")), "«а» и «б»");
    EXPECT_EQ(FormatText("%s: %s", "a"), "a: %s");
    EXPECT_LT(CompareText("Скважина 10", "Скважина 9"), 0);  // plain text order, no numeric ordering
    EXPECT_EQ(CompareText("СЕВЕРНОЕ", "северное"), 0);
    EXPECT_EQ(UpperCase("рейс"), "РЕЙС");
}

// The last argument is the highest index looked at. "слово" stands at 2 and 5, so a search from 5
// gives 5, a search from 4 gives 2, and no match gives -1.
TEST(Text, TextIndexSearchesDownwardsFromHigh) {
    std::vector<std::string> table{"a", "b", "Слово", "c", "d", "слово"};
    EXPECT_EQ(TextIndex("СЛОВО", table, 5), 5);
    EXPECT_EQ(TextIndex("слово", table, 4), 2);
    EXPECT_EQ(TextIndex("x", table, 5), -1);
}

TEST(Text, SplitCommaText) {
    using V = std::vector<std::string>;
    // Outside quotes a blank separates just like a comma, so an unquoted two-word name yields two
    // fields and shifts the ones after it.
    EXPECT_EQ(SplitCommaText("Номер скважины,скважина,0,Строка"),
              (V{"Номер", "скважины", "скважина", "0", "Строка"}));
    EXPECT_EQ(SplitCommaText("\"Номер скважины\",скважина,0,Строка"),
              (V{"Номер скважины", "скважина", "0", "Строка"}));
    // Empty fields count, the one after a trailing comma too.
    EXPECT_EQ(SplitCommaText("a,,b,"), (V{"a", "", "b", ""}));
    EXPECT_EQ(SplitCommaText("\"say \"\"hi\"\", ok\""), (V{"say \"hi\", ok"}));
    EXPECT_EQ(SplitCommaText("  "), V{});
}

}  // namespace
