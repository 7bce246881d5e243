/*
 * Draws the depth of one or more holes against the days since each began, with an optional plan
 * line and composite, and a band of operations per hole under the body. Geometry comes first: it
 * divides the area into rectangles, which the drawing methods and the conversions between day and
 * x then share. Draw picks the depth range for the view and passes it down, so that grid, plan,
 * curves and run marks use one vertical scale. The holes' index in the chart ties together a
 * hole's colour, band, legend entry and last day. ReadOut needs no geometry and answers for a day
 * alone.
 */
#include "TimeDepthPainter.h"

#include "CategoryPalette.h"
#include "Ops.h"
#include "PlotPainter.h"
#include "TimeBalance.h"
#include "Translate.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Sizes in points.
constexpr double kLabelPt = 7, kLegendRowPt = 11, kSwatchPt = 14, kDepthAxisPt = 40, kDayAxisPt = 22,
                 kBandPt = 5, kOneBandPt = 8, kGapPt = 3, kAxisTitlePt = 12;
// Runs are numbered on charts of this many holes at most; more would hide the curves.
constexpr size_t kNumberedHoles = 4;

// The legend's entries: a line's colour and pen, or a category's box.
struct TEntry {
    QString Text;
    // As 0xRRGGBB; the opacity is kept apart in Alpha, which is applied to lines and not to boxes.
    uint32_t Color = 0;
    Qt::PenStyle Style = Qt::SolidLine;
    // Width of the sample line in points; unused for a box, which has a fixed size.
    double WidthPt = 1.5;
    bool Box = false;
    int Alpha = 255;
};

// The composite: a broad shade under the holes' curves, which stay visible
// where one of them is the composite.
constexpr double kCompositePt = 6;
// Out of 255, so a little under a quarter opaque: grid lines drawn earlier show through.
constexpr int kCompositeAlpha = 60;

// Flat caps end the broad line exactly at its last point, where square ones would add half its
// width, 3 points; mitred joins keep the corners of the steps sharp.
QPen CompositePen(double pt) {
    QColor c = RgbColor(kCompositeColor);
    c.setAlpha(kCompositeAlpha);
    QPen pen(c, kCompositePt * pt);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Grid steps fitting `span` into `lengthPt` with a tick at least every `minPt`.
double NiceStep(double span, double lengthPt, double minPt) {
    static const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1,    2,    5,    10,    20,
                                   25,   50,   100,  200, 250,  500, 1000, 2000, 5000, 10000, 100000};
    // A span of 30 days over 400 points is 0.075 a point; with minPt 40 the step must be at least
    // 3, so 5 is taken. The table has to stay in ascending order, as the first step that fits
    // wins.
    double perPt = span / std::max(1.0, lengthPt);
    for (double s : steps)
        if (s / perPt >= minPt) return s;
    // A span too long for the whole table gets its largest step, and ticks may then stand closer
    // than minPt.
    return steps[std::size(steps) - 1];
}

}  // namespace

// Interpolates the plan linearly between its points, which must be sorted by day; outside the
// plan, or with no points, there is no depth. Between (0, 0) and (10, 500), day 4 gives 200.
std::optional<double> PlanDepthAt(const TPlanCurve& plan, double day) {
    const auto& pts = plan.Points;
    if (pts.empty() || day < pts.front().Day || day > pts.back().Day) return std::nullopt;
    // The first point later than the day. The check above rules out a day before the first point,
    // so std::prev is valid. Of several points on one day the last one counts.
    auto after = std::upper_bound(pts.begin(), pts.end(), day,
                                  [](double d, const TPlanPoint& p) { return d < p.Day; });
    // Reached when the day is exactly that of the last point, which has no later neighbour.
    if (after == pts.end()) return pts.back().Depth;
    const TPlanPoint& b = *after;
    const TPlanPoint& a = *std::prev(after);
    return b.Day > a.Day ? a.Depth + (b.Depth - a.Depth) * (day - a.Day) / (b.Day - a.Day) : b.Depth;
}

namespace {

std::vector<TEntry> LegendEntries(const TTimeDepthChart& chart) {
    std::vector<TEntry> e;
    const auto& holes = chart.Holes();
    for (size_t i = 0; i < holes.size(); ++i) {
        QString text = ToQ(holes[i].Caption);
        // Holes past the chart's own ones also name their area, when it is known.
        if (i >= chart.OwnHoles() && !holes[i].Area.empty()) text += " (" + ToQ(holes[i].Area) + ")";
        e.push_back({text, HoleColor(i)});
    }
    if (chart.CompositeShown())
        e.push_back(
            {Tr("Лучший композит"), kCompositeColor, Qt::SolidLine, kCompositePt, false, kCompositeAlpha});
    if (chart.HasPlan()) e.push_back({Tr("План"), kPlanColor, Qt::DashDotLine, 2});
    for (int c = 0; c < kCategoryCount; ++c)
        e.push_back({ToQ(_(CategoryName(c))), kCategoryColors[size_t(c)], Qt::SolidLine, 0, true});
    return e;
}

// Lays the entries out in rows of `widthPt`; calls place(entry, xPt, row).
template <class F> int FlowEntries(const std::vector<TEntry>& entries, double widthPt, F place) {
    // The text width is divided by the same ten below, which makes the wrapping independent of the
    // device: window and paper break rows at the same entries when equally wide in points.
    QFontMetricsF m(ChartFont(10, kLabelPt));  // measured at ten device units a point
    double x = 0;
    int row = 0;
    for (const TEntry& e : entries) {
        double w = kSwatchPt + 3 + m.horizontalAdvance(e.Text) / 10 + 8;
        // The test x > 0 lets an entry wider than the whole row stand alone on it, instead of
        // leaving an empty row before it.
        if (x > 0 && x + w > widthPt) {
            x = 0;
            ++row;
        }
        place(e, x, row);
        x += w;
    }
    return row + 1;
}

}  // namespace

double TTimeDepthPainter::LegendHeightPt(double widthPt) const {
    // Runs the same flow as DrawLegend with a placer that does nothing, so the height fits the
    // rows drawn later. Three rows take 3 * 11 + 2 = 35 points.
    return FlowEntries(LegendEntries(FChart), widthPt, [](const TEntry&, double, int) {}) * kLegendRowPt + 2;
}

TTimeDepthGeometry TTimeDepthPainter::Geometry(QRectF area, double dpi) const {
    TTimeDepthGeometry g;
    g.Pt = dpi / 72.0;
    double legend = LegendHeightPt(area.width() / g.Pt) * g.Pt;
    g.Legend = QRectF(area.left(), area.top(), area.width(), legend);
    size_t holes = FChart.Holes().size();
    // A band a hole, together at most an eighth of the height.
    double bandPt = holes <= 1 ? kOneBandPt : kBandPt;
    // With 20 holes in a height of 400 units at one unit a point, 400 / 8 / 20 = 2.5 is less than
    // the 5 of kBandPt, so the bands shrink to 2.5 and take 50 together.
    double band = std::min(bandPt * g.Pt, area.height() / 8 / std::max<size_t>(1, holes));
    double bands = band * double(holes) + (holes ? kGapPt * g.Pt : 0);
    // Worked out from the bottom up: the day axis, then the bands with their gap, and the body
    // gets what remains under the legend and the axis title.
    double left = area.left() + kDepthAxisPt * g.Pt, bottom = area.bottom() - kDayAxisPt * g.Pt - bands;
    double top = g.Legend.bottom() + kAxisTitlePt * g.Pt;
    // At least one unit each way, because the conversions divide by the body's width and the grid
    // by its size.
    g.Body = QRectF(left, top, std::max(1.0, area.right() - left - 4 * g.Pt), std::max(1.0, bottom - top));
    g.DepthAxis = QRectF(area.left(), g.Body.top(), kDepthAxisPt * g.Pt, g.Body.height());
    for (size_t i = 0; i < holes; ++i)
        g.Bands.emplace_back(g.Body.left(), g.Body.bottom() + kGapPt * g.Pt + band * double(i),
                             g.Body.width(), band);
    g.DayAxis = QRectF(g.Body.left(), area.bottom() - kDayAxisPt * g.Pt, g.Body.width(), kDayAxisPt * g.Pt);
    return g;
}

// The inverse of XOf. With a body 400 wide starting at 40 and a view of days 0 to 20, x = 140 is
// day 5.
double TTimeDepthPainter::DayAt(const TTimeDepthGeometry& g, const TTimeDepthView& v, double x) const {
    return v.FromDay + (x - g.Body.left()) / g.Body.width() * v.Span();
}

double TTimeDepthPainter::XOf(const TTimeDepthGeometry& g, const TTimeDepthView& v, double day) const {
    // The view must have a span other than zero. Days outside it give an x outside the body, which
    // callers clip or skip.
    return g.Body.left() + (day - v.FromDay) / v.Span() * g.Body.width();
}

void TTimeDepthPainter::Draw(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v) const {
    p.save();
    double top = 0, bottom = 1;
    FChart.DepthRange(v, top, bottom);
    // A margin below the deepest and above the shallowest, so that neither
    // curve runs along the frame.
    double margin = (bottom - top) * 0.03;
    // Depths of 0 to 2000 give a margin of 60: the bottom moves to 2060, while the top stays at 0,
    // as no depth lies above the surface.
    top = std::max(0.0, top - margin);
    bottom += margin;
    p.fillRect(g.Legend.united(g.Body).united(g.DepthAxis).united(g.DayAxis), Qt::white);
    DrawLegend(p, g);
    DrawAxes(p, g, v, top, bottom);
    const auto& holes = FChart.Holes();
    // The bands lie below the body, so they are drawn before the clip to the body is set.
    for (size_t i = 0; i < holes.size(); ++i) DrawBand(p, g, v, g.Bands[i], holes[i]);

    p.setClipRect(g.Body);
    if (FChart.HasPlan()) {
        QPolygonF line;
        for (const auto& pt : FChart.Plan.Points)
            line << QPointF(XOf(g, v, pt.Day),
                            g.Body.top() + (pt.Depth - top) / (bottom - top) * g.Body.height());
        p.setPen(QPen(RgbColor(kPlanColor), 2 * g.Pt, Qt::DashDotLine));
        p.drawPolyline(line);
    }
    // Each curve to its hole's last record; the composite to the last record
    // of any, holding its deepest.
    std::vector<double> lastDays;
    // Gathered for all holes first, since the composite needs the largest of them before any curve
    // is drawn. A hole without runs keeps 0.
    for (const TTimeDepthHole& h : holes) {
        double last = 0;
        for (const auto& r : h.Runs) last = std::max(last, double(r.Last - h.Origin) / kSecondsPerDay);
        lastDays.push_back(last);
    }
    if (FChart.CompositeShown() && !FChart.Composite().empty()) {
        p.setPen(CompositePen(g.Pt));
        // Its step times already count from a hole's start, hence the origin 0, whereas the holes'
        // curves below carry absolute times and pass their own.
        DrawSteps(p, g, v, top, bottom, FChart.Composite(), 0,
                  *std::max_element(lastDays.begin(), lastDays.end()));
    }
    for (size_t i = 0; i < holes.size(); ++i) {
        p.setPen(QPen(RgbColor(HoleColor(i)), 1.5 * g.Pt));
        DrawSteps(p, g, v, top, bottom, holes[i].Curve, holes[i].Origin, lastDays[i]);
        DrawRuns(p, g, v, top, bottom, holes[i], HoleColor(i));
    }
    p.setClipping(false);
    // Drawn last and with the clip off: the frame covers the curves' ends, and the outer half of
    // its line is not cut away.
    p.setPen(QPen(Qt::black, 0.5 * g.Pt));
    p.setBrush(Qt::NoBrush);
    p.drawRect(g.Body);
    if (FChart.Empty()) {
        p.setFont(ChartFont(g.Pt, 10));
        p.drawText(g.Body, Qt::AlignCenter, Tr("нет записей"));
    }
    p.restore();
}

void TTimeDepthPainter::DrawLegend(QPainter& p, const TTimeDepthGeometry& g) const {
    p.setFont(ChartFont(g.Pt, kLabelPt));
    double pt = g.Pt;
    // The width in points is the one Geometry measured with, so the rows break here as they were
    // counted there.
    FlowEntries(LegendEntries(FChart), g.Legend.width() / pt, [&](const TEntry& e, double xPt, int row) {
        QRectF r(g.Legend.left() + xPt * pt, g.Legend.top() + row * kLegendRowPt * pt, 0, kLegendRowPt * pt);
        double mid = r.center().y();
        if (e.Box) {
            p.fillRect(QRectF(r.left() + 4 * pt, mid - 3 * pt, 6 * pt, 6 * pt), RgbColor(e.Color));
        } else {
            QColor c = RgbColor(e.Color);
            c.setAlpha(e.Alpha);
            p.setPen(QPen(c, e.WidthPt * pt, e.Style, Qt::FlatCap));
            p.drawLine(QPointF(r.left(), mid), QPointF(r.left() + kSwatchPt * pt, mid));
        }
        p.setPen(Qt::black);
        // Text drawn at a point stands on its baseline, so it is lowered by about a third of the
        // ascent to look centred on the sample.
        p.drawText(QPointF(r.left() + (kSwatchPt + 3) * pt, mid + p.fontMetrics().ascent() / 2.8), e.Text);
    });
}

void TTimeDepthPainter::DrawAxes(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v,
                                 double top, double bottom) const {
    p.setFont(ChartFont(g.Pt, kLabelPt));
    QPen grid(QColor(0xDD, 0xDD, 0xDD), 0.5 * g.Pt);
    auto y = [&](double d) { return g.Body.top() + (d - top) / (bottom - top) * g.Body.height(); };
    double depthStep = NiceStep(bottom - top, g.Body.height() / g.Pt, 24);
    // Starts at the first multiple of the step inside the range: a top of 130 with a step of 50
    // gives 150.
    for (double d = std::ceil(top / depthStep) * depthStep; d <= bottom; d += depthStep) {
        p.setPen(grid);
        p.drawLine(QPointF(g.Body.left(), y(d)), QPointF(g.Body.right(), y(d)));
        if (y(d) < g.Body.top() + 5 * g.Pt) continue;  // under the axis's title
        p.setPen(Qt::black);
        p.drawText(QRectF(g.DepthAxis.left(), y(d) - 6 * g.Pt, g.DepthAxis.width() - 3 * g.Pt, 12 * g.Pt),
                   Qt::AlignRight | Qt::AlignVCenter, NumberText(d));
    }
    double dayStep = NiceStep(v.Span(), g.Body.width() / g.Pt, 40);
    for (double d = std::ceil(v.FromDay / dayStep) * dayStep; d <= v.ToDay; d += dayStep) {
        double x = XOf(g, v, d);
        p.setPen(grid);
        p.drawLine(QPointF(x, g.Body.top()), QPointF(x, g.Body.bottom()));
        p.setPen(Qt::black);
        // The box is centred on the grid line; numbers take the upper half of the axis and the
        // title the lower half.
        p.drawText(QRectF(x - 30 * g.Pt, g.DayAxis.top(), 60 * g.Pt, g.DayAxis.height() / 2),
                   Qt::AlignHCenter | Qt::AlignVCenter, NumberText(d));
    }
    QRectF days(g.DayAxis.left(), g.DayAxis.center().y(), g.DayAxis.width(), g.DayAxis.height() / 2);
    p.drawText(days, Qt::AlignRight | Qt::AlignVCenter, Tr("Сутки от начала скважины"));
    QRectF depth(g.DepthAxis.left(), g.Body.top() - kAxisTitlePt * g.Pt, g.Body.right() - g.DepthAxis.left(),
                 kAxisTitlePt * g.Pt);
    p.drawText(depth, Qt::AlignLeft | Qt::AlignVCenter, Tr("Глубина, м"));
}

// Draws a stepped curve by sampling it once per device column, so the number of points depends on
// the width and not on the count of steps. The steps must be sorted by time, and lastDay counts
// from the same origin as they do.
void TTimeDepthPainter::DrawSteps(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v,
                                  double top, double bottom, const std::vector<TDepthStep>& steps,
                                  TSeconds origin, double lastDay) const {
    if (steps.empty()) return;
    double firstDay = double(steps.front().Time - origin) / kSecondsPerDay;
    // The stretch is cut to the body; a curve wholly left or right of the view ends up with x1 <
    // x0 and is left out.
    double x0 = std::max(g.Body.left(), XOf(g, v, firstDay)),
           x1 = std::min(g.Body.right(), XOf(g, v, lastDay));
    if (x1 < x0) return;
    auto y = [&](double d) { return g.Body.top() + (d - top) / (bottom - top) * g.Body.height(); };
    // The depth at the end of each device column: the curve's steps between
    // two columns rise within the second, and a step is never lost.
    QPolygonF line;
    // Only moves forward, so depthAt must be called with x never decreasing; in return the whole
    // curve is walked once. Steps left of the body are passed over by the first call.
    size_t i = 0;
    auto depthAt = [&](double x) {
        double t = DayAt(g, v, x) * kSecondsPerDay + double(origin);
        while (i + 1 < steps.size() && double(steps[i + 1].Time) <= t) ++i;
        return steps[i].Depth;
    };
    double depth = depthAt(x0);
    line << QPointF(x0, y(depth));
    auto reach = [&](double x) {
        double d = depthAt(x);
        // From depth 500 at x = 10 to 520 at x = 11 the line gets (11, 500) and then (11, 520):
        // level first, then straight down.
        if (d != depth) line << QPointF(x, y(depth));  // down at x, not across the column
        depth = d;
        line << QPointF(x, y(d));
    };
    // Begins at the first whole column beyond x0: 40.3 and 40 both lead to 41. The end x1 is added
    // separately, as it seldom falls on a whole column.
    for (double x = std::floor(x0) + 1; x < x1; x += 1) reach(x);
    reach(x1);
    p.drawPolyline(line);
}

void TTimeDepthPainter::DrawRuns(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v,
                                 double top, double bottom, const TTimeDepthHole& h, uint32_t color) const {
    auto y = [&](double d) { return g.Body.top() + (d - top) / (bottom - top) * g.Body.height(); };
    bool alone = FChart.Holes().size() == 1;
    p.setFont(ChartFont(g.Pt, 6));
    for (const TTimeDepthRun& r : h.Runs) {
        // Run times are absolute, while DepthAt takes the seconds since the hole's origin.
        TSeconds first = r.First - h.Origin, last = r.Last - h.Origin;
        double x = XOf(g, v, double(first) / kSecondsPerDay), xEnd = XOf(g, v, double(last) / kSecondsPerDay);
        if (xEnd < g.Body.left() || x > g.Body.right()) continue;
        double depth = h.DepthAt(first).value_or(0);
        if (alone) {
            p.setPen(QPen(QColor(0x99, 0x99, 0x99), 0.5 * g.Pt, Qt::DotLine));
            p.drawLine(QPointF(x, g.Body.top()), QPointF(x, g.Body.bottom()));
        }
        p.setPen(QPen(RgbColor(color), 1 * g.Pt));
        p.drawLine(QPointF(x, y(depth) - 4 * g.Pt), QPointF(x, y(depth) + 4 * g.Pt));
        // The run's number, where it fits: for a hole alone on top of the
        // body over the middle of its stretch, else beside the curve where
        // the run begins.
        QString number = QString::number(r.Number);
        double w = p.fontMetrics().horizontalAdvance(number);
        // A run narrower than its number plus 2 points keeps its tick but gets no number.
        if (xEnd - x < w + 2 * g.Pt || FChart.Holes().size() > kNumberedHoles) continue;
        if (alone)
            p.drawText(QRectF((x + xEnd) / 2 - w, g.Body.top() + 1 * g.Pt, 2 * w, 8 * g.Pt), Qt::AlignCenter,
                       number);
        else
            p.drawText(QRectF(x + 1.5 * g.Pt, y(depth) - 10 * g.Pt, 2 * w, 8 * g.Pt), Qt::AlignLeft, number);
    }
}

void TTimeDepthPainter::DrawBand(QPainter& p, const TTimeDepthGeometry& g, const TTimeDepthView& v,
                                 const QRectF& band, const TTimeDepthHole& h) const {
    // The operation at the middle of each device column; columns of one
    // colour are filled together.
    double from = std::floor(band.left()), to = band.right();
    double runStart = from;
    uint32_t runColor = 0;
    bool runHas = false;
    auto flush = [&](double x) {
        // Stretches with no operation paint nothing and leave the white background.
        if (runHas && x > runStart)
            p.fillRect(QRectF(runStart, band.top(), x - runStart, band.height()), RgbColor(runColor));
    };
    for (double x = from; x < to; x += 1) {
        TSeconds t = TSeconds(std::llround(DayAt(g, v, x + 0.5) * kSecondsPerDay));
        const TKindPiece* op = h.OperationAt(t);
        // Kept beside the colour, because 0 stands for no operation here but is also a valid
        // black.
        bool has = op != nullptr;
        uint32_t color = has ? CategoryColorOfKind(op->Kind) : 0;
        if (has != runHas || color != runColor) {
            flush(x);
            runStart = x;
            runHas = has;
            runColor = color;
        }
    }
    // The loop fills a stretch only when the next one begins, so the last one is filled here.
    flush(to);
    p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 0.3 * g.Pt));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band);
    // The hole's colour beside its band, when there are several.
    if (FChart.Holes().size() > 1) {
        // The index comes from the address, so h must be an element of the chart's own vector; a
        // copy of the hole would give a meaningless number.
        size_t i = size_t(&h - FChart.Holes().data());
        p.fillRect(QRectF(band.left() - 8 * g.Pt, band.top(), 6 * g.Pt, band.height()),
                   RgbColor(HoleColor(i)));
    }
}

TTimeDepthReadOut TTimeDepthPainter::ReadOut(double day) const {
    TTimeDepthReadOut r;
    r.Valid = true;
    r.Day = day;
    // Rounded to whole seconds: day 1.5 is 129600. Every hole is asked for the same elapsed time,
    // so each shows its own calendar date.
    TSeconds elapsed = TSeconds(std::llround(day * kSecondsPerDay));
    const auto& holes = FChart.Holes();
    for (size_t i = 0; i < holes.size(); ++i) {
        const TTimeDepthHole& h = holes[i];
        TTimeDepthReadOut::THoleValue value;
        value.Caption = h.Caption;
        value.Color = HoleColor(i);
        value.Date = FromSeconds(h.Origin + elapsed);
        value.Depth = h.DepthAt(elapsed);
        if (const TKindPiece* op = h.OperationAt(elapsed)) value.Kind = op->Kind;
        int run = h.RunAt(elapsed);
        // No run at that time is told as -1.
        value.Run = run >= 0 ? h.Runs[size_t(run)].Number : -1;
        r.Holes.push_back(value);
    }
    if (FChart.CompositeShown()) {
        const auto& c = FChart.Composite();
        auto after = std::upper_bound(c.begin(), c.end(), elapsed,
                                      [](TSeconds t, const TDepthStep& s) { return t < s.Time; });
        // The last step at or before the time counts; before the first step the composite is left
        // unset.
        if (after != c.begin()) r.Composite = std::prev(after)->Depth;
    }
    r.Plan = PlanDepthAt(FChart.Plan, day);
    return r;
}
