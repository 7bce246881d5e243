// Pages of paper: scales and page ranges, the command line's date-times.
#include "PlotPages.h"
#include "DateTime.h"

#include <gtest/gtest.h>

// Checks how scale texts are parsed, which index each scale fits, how a scale becomes units per
// page and how a range is cut into pages, then how date-times are read. Depth is counted in metres
// and time in days.
TEST(PlotPages, ScalesAndPageRanges) {
    struct Case {
        const char* text;
        bool ok;
        TPageScale::TKind kind;
        double value;
    } cases[] = {{"6h", true, TPageScale::HoursPerPage, 6},
                 {"1.5h", true, TPageScale::HoursPerPage, 1.5},
                 {"1:500", true, TPageScale::DepthRatio, 500},
                 {"", true, TPageScale::Fit, 0},
                 {"0h", false, {}, 0},
                 {"1:", false, {}, 0},
                 {"6 h", false, {}, 0},
                 {"abc", false, {}, 0},
                 {"1:-5", false, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = TPageScale::Parse(c.text);
        // ASSERT ends the test on a mismatch, so `s` is dereferenced below only when it holds a
        // scale.
        ASSERT_EQ(s.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s->Kind, c.kind);
        EXPECT_EQ(s->Value, c.value);
    }
    EXPECT_FALSE(TPageScale::Parse("6h")->Fits(TPlotIndex::Depth));
    EXPECT_FALSE(TPageScale::Parse("1:200")->Fits(TPlotIndex::Time));
    // 1:500 on 200 mm: 100 m a page; 250 m take three pages.
    EXPECT_DOUBLE_EQ(UnitsPerPage(*TPageScale::Parse("1:500"), 200, 0, 250), 100);
    EXPECT_EQ(PageRanges(1000, 1250, 100).size(), 3u);
    EXPECT_EQ(PageRanges(0, 1, 0.25).size(), 4u);  // exactly four pages
    // A range of no length still takes one page.
    EXPECT_EQ(PageRanges(5, 5, 1).size(), 1u);
    // 6 h / 24 = 0.25 of a day.
    EXPECT_DOUBLE_EQ(UnitsPerPage(*TPageScale::Parse("6h"), 200, 0, 1), 0.25);
}

TEST(PlotPages, DateTimesOfTheCommandLine) {
    // Seconds may be left out, but the time of day may not; an impossible month or trailing text
    // gives no value.
    EXPECT_EQ(ParseIsoDateTime("2021-03-01 06:30"), EncodeDateTime(2021, 3, 1, 6, 30));
    EXPECT_EQ(ParseIsoDateTime("2021-03-01 06:30:15"), EncodeDateTime(2021, 3, 1, 6, 30, 15));
    for (const char* bad : {"2021-03-01", "2021-13-01 00:00", "2021-03-01 06:30x", "x"})
        EXPECT_FALSE(ParseIsoDateTime(bad).has_value()) << bad;
}
