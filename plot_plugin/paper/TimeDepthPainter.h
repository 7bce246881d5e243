// Draws a time-depth chart with QPainter into any device (the window, a PDF,
// SVG or PNG page): elapsed days to the right, depth down, one curve a hole,
// the best composite and the plan, each hole's runs marked (and numbered on a
// chart of a few holes), and
// below the body a band a hole of its journal's operations in the category
// palette of the run charts. Sizes are given in points, as PlotPainter does;
// curves are drawn from one depth per device column.
#pragma once

#include "QtText.h"
#include "TimeDepthChart.h"

#include <QPainter>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

struct TTimeDepthGeometry {
    QRectF Legend;  // the holes, the composite, the plan and the categories
    QRectF Body;  // the curves
    QRectF DepthAxis, DayAxis;  // left of and below the body
    std::vector<QRectF> Bands;  // the holes' operations, below the body
    double Pt = 1;  // device units per point
};

// What the read-out shows for one elapsed day.
struct TTimeDepthReadOut {
    bool Valid = false;
    double Day = 0;
    struct THoleValue {
        std::string Caption;
        uint32_t Color = 0;
        TDateTime Date = 0;
        std::optional<double> Depth;
        std::optional<int32_t> Kind;  // the operation there
        int32_t Run = -1;  // its number, -1 between runs
    };
    std::vector<THoleValue> Holes;
    std::optional<double> Composite, Plan;
};

class TTimeDepthPainter {
public:
    explicit TTimeDepthPainter(const TTimeDepthChart& chart) : FChart(chart) {}

    TTimeDepthGeometry Geometry(QRectF area, double dpi) const;
    void Draw(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v) const;

    double DayAt(const TTimeDepthGeometry& g, const TTimeDepthView& v, double x) const;
    double XOf(const TTimeDepthGeometry& g, const TTimeDepthView& v, double day) const;
    TTimeDepthReadOut ReadOut(double day) const;

private:
    double LegendHeightPt(double widthPt) const;
    void DrawLegend(QPainter& p, const TTimeDepthGeometry& g) const;
    void DrawAxes(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v, double top,
                  double bottom) const;
    // A curve of steps at elapsed time (step time less `origin`), sampled
    // once a device column, up to the elapsed day `last`.
    void DrawSteps(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v, double top,
                   double bottom, const std::vector<TDepthStep>& steps, TSeconds origin,
                   double lastDay) const;
    void DrawRuns(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v, double top,
                  double bottom, const TTimeDepthHole& h, uint32_t color) const;
    void DrawBand(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v, const QRectF& band,
                  const TTimeDepthHole& h) const;

    const TTimeDepthChart& FChart;
};

// The plan's depth at an elapsed day, along straight lines between its
// points; none outside them.
std::optional<double> PlanDepthAt(const TPlanCurve& plan, double day);
