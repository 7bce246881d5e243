/*
 * Turns a print scale given as text into the index range of each printed page, and reads
 * date-times typed by hand. A scale is parsed, checked against the chart's index with Fits,
 * converted by UnitsPerPage into days or metres per page, and that length is what PageRanges cuts
 * the range by.
 */
#include "PlotPages.h"

#include "misc.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The number must use up the whole text, so "6x" fails. from_chars also accepts "inf" and "nan",
// hence the isfinite test.
bool ReadNumber(std::string_view s, double& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v) && v > 0;
}

}  // namespace

std::optional<TPageScale> TPageScale::Parse(const std::string& text) {
    // Must come first: back() below needs a non-empty text. Empty text is a valid Fit scale, while
    // nullopt means an error.
    if (text.empty()) return TPageScale{};
    std::string_view s = text;
    double v = 0;
    if ((s.back() == 'h' || s.back() == 'H') && ReadNumber(s.substr(0, s.size() - 1), v))
        return TPageScale{HoursPerPage, v};
    if (s.substr(0, 2) == "1:" && ReadNumber(s.substr(2), v)) return TPageScale{DepthRatio, v};
    return std::nullopt;
}

std::string TPageScale::Text() const {
    char buf[32];
    switch (Kind) {
    case HoursPerPage: std::snprintf(buf, sizeof buf, "%gh", Value); return buf;
    case DepthRatio: std::snprintf(buf, sizeof buf, "1:%g", Value); return buf;
    default: return "";
    }
}

bool TPageScale::Fits(TPlotIndex index) const {
    if (Kind == HoursPerPage) return index == TPlotIndex::Time;
    if (Kind == DepthRatio) return index == TPlotIndex::Depth;
    return true;
}

// "6h" gives 6 / 24 = 0.25 days; 1:500 on 250 mm gives 0.25 m * 500 = 125 m.
double UnitsPerPage(const TPageScale& scale, double heightMm, double from, double to) {
    switch (scale.Kind) {
    case TPageScale::HoursPerPage: return scale.Value / 24;
    case TPageScale::DepthRatio: return heightMm / 1000 * scale.Value;
    default: return to - from;
    }
}

std::vector<std::pair<double, double>> PageRanges(double from, double to, double perPage) {
    std::vector<std::pair<double, double>> pages;
    // The negated tests also catch NaN, giving no pages. A range of zero length still gets one
    // page.
    if (!(perPage > 0) || !(to >= from)) return pages;
    // A range that fills its pages exactly (within rounding) needs no page more.
    size_t count = std::max<size_t>(1, size_t(std::ceil((to - from) / perPage - 1e-9)));
    // Ends are multiplied out, not accumulated, so neighbouring pages share exactly the same
    // boundary. The last page keeps its full length and may run past `to`: 0 to 1.1 by 0.25 makes
    // five pages, ending at 1.25.
    for (size_t i = 0; i < count; ++i)
        pages.emplace_back(from + double(i) * perPage, from + double(i + 1) * perPage);
    return pages;
}

std::optional<double> ParseIsoDateTime(const std::string& text) {
    int y, mo, d, h, mi, s = 0, used = 0;
    // %n stores how many characters were read but is not counted in the result, so five means all
    // fields up to the minutes.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &y, &mo, &d, &h, &mi, &used) < 5)
        return std::nullopt;
    std::string rest = text.substr(size_t(used));
    // Whatever follows the minutes must be seconds and nothing more: ":15" passes, ":15x" reads
    // three characters of four and is refused.
    if (!rest.empty() && (std::sscanf(rest.c_str(), ":%2d%n", &s, &used) < 1 || size_t(used) != rest.size()))
        return std::nullopt;
    TDateTime t;
    if (!TryEncodeDateTime(y, mo, d, h, mi, s, t)) return std::nullopt;
    return t;
}
