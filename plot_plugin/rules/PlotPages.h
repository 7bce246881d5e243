// Paper: the scale a chart is printed at and the index range of each page.
#pragma once

#include "PlotData.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TPageScale {
    enum TKind : uint8_t { Fit, HoursPerPage, DepthRatio } Kind = Fit;
    double Value = 0;  // hours per page, or N of 1:N
    // "6h" (hours per page), "1:500" (depth scale), "" (fit to one page).
    static std::optional<TPageScale> Parse(const std::string& text);
    std::string Text() const;
    // Whether it can be used with an index: hours with time, a ratio with depth.
    bool Fits(TPlotIndex index) const;
};

// Index units (days or metres) one page holds when its drawing area is
// `heightMm` tall; the whole range [from, to] when the scale is Fit.
double UnitsPerPage(const TPageScale& scale, double heightMm, double from, double to);
// The ranges of the pages that cover [from, to], each `perPage` long.
std::vector<std::pair<double, double>> PageRanges(double from, double to, double perPage);

// "YYYY-MM-DD hh:mm[:ss]" as a date-time; nullopt for any other text.
std::optional<double> ParseIsoDateTime(const std::string& text);
