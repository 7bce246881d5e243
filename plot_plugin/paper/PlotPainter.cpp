/*
 * Draws a well-log chart with QPainter onto a given area: a header with track titles and legends,
 * and below it a body with index labels, narrow strips for operations, rig states and notes, and
 * the curve tracks. Geometry splits the area into rectangles, and the drawing, hit-testing and
 * read-out work from those rectangles, a view's key range, or both. KeyAt and YOf convert between
 * device rows and time or depth. DrawBody computes the record bounds of each device row once and
 * hands them to the operations, states and curves, so drawing cost follows the height in pixels
 * more than the number of records. The painter reads the layout and the data but changes neither.
 */
#include "PlotPainter.h"

#include "CategoryPalette.h"
#include "DateForms.h"
#include "StatePalette.h"
#include "TimeBalance.h"
#include "Translate.h"
#include "misc.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The colour is packed as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0; bits above the lowest 24 are
// masked off.
QColor RgbColor(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

// Here pt is the number of device pixels in a point and sizePt the size wanted: 6.5 points at 96
// dpi is 6.5 * 1.333 = 8.67, set as 9 pixels. The floor of 1 is there because QFont does not
// accept a pixel size of zero.
QFont ChartFont(double pt, double sizePt, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(std::max(1, int(std::lround(sizePt * pt))));
    f.setBold(bold);
    return f;
}

// One decimal from 100 up and three below, then without trailing zeros: 250 becomes "250.0" and
// then "250", 12.5 becomes "12.500" and then "12.5".
QString NumberText(double v) {
    QString s = QString::number(v, 'f', std::fabs(v) >= 100 ? 1 : 3);
    // Only zeros after a decimal point may go; text without one, such as "inf" or "nan", stays as
    // it is.
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    return s;
}

namespace {

// Sizes in points.
constexpr double kIndexWidthPt = 50, kOpsWidthPt = 10, kStatesWidthPt = 10, kNotesWidthPt = 10,
                 kCurveLinePt = 17, kLegendPt = 14, kMarkWidthPt = 3;
constexpr double kFontPt = 6.5;
constexpr double kSmallestHeaderPt = 5;  // a curve's name goes down to it before it is cut short

QFont Font(double pt, double sizePt = kFontPt, bool bold = false) { return ChartFont(pt, sizePt, bold); }

Qt::PenStyle PenStyle(TLineStyle s) {
    switch (s) {
    case TLineStyle::Dash: return Qt::DashLine;
    case TLineStyle::Dot: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

// Sets the header's bold font, smaller where the text does not fit the width
// (down to kSmallestHeaderPt), and gives the text as it fits, cut short only
// at the smallest size.
QString FitHeaderText(QPainter& p, double pt, const QString& text, double width) {
    // Tries 6.5, 6, 5.5 and 5 points; at 5 the next step would fall below the minimum, so the loop
    // ends there whether the text fits or not. The painter keeps the font of the last try, which
    // the caller relies on to draw the returned text.
    for (double size = kFontPt;; size -= 0.5) {
        p.setFont(Font(pt, size, true));
        if (p.fontMetrics().horizontalAdvance(text) <= width || size - 0.5 < kSmallestHeaderPt)
            return p.fontMetrics().elidedText(text, Qt::ElideRight, int(width));
    }
}

bool HasGas(const TPlotLayout& l) {
    // Gas columns: total gas and the components ("сумм_газ", "метан_абс", ...).
    for (const auto& name : l.CurveNames()) {
        bool total = name.find("газ") != std::string::npos;  // untranslated
        bool component = name.find("_абс") != std::string::npos;  // untranslated
        if (total || component) return true;
    }
    return false;
}

}  // namespace

// The track with the most curves sets the height for all of them, and a layout without tracks
// still gets one line. With three curves and rig states it is 3 * 17 + 2 * 14 + 4 = 83 points.
// Geometry and DrawHeaders count the legend lines by the same rule, so the three must change
// together.
double TPlotPainter::HeaderHeightPt() const {
    size_t most = 1;
    for (const auto& t : FLayout.Tracks) most = std::max(most, t.Curves.size());
    // The legend of the states is a line of its own.
    const double legends = FData.States().empty() ? 1 : 2;
    return double(most) * kCurveLinePt + legends * kLegendPt + 4;
}

// The index, operations, states and notes columns have fixed widths in points; the tracks share
// what is left in proportion to their Width. If 400 pixels are left, tracks of widths 1 and 3 get
// 100 and 300.
TPlotGeometry TPlotPainter::Geometry(QRectF area, double dpi) const {
    TPlotGeometry g;
    g.Pt = dpi / 72.0;
    double header = HeaderHeightPt() * g.Pt;
    g.Header = QRectF(area.left(), area.top(), area.width(), header);
    // At least one pixel high, because KeyAt and TickStep divide by the body's height.
    g.Body = QRectF(area.left(), area.top() + header, area.width(), std::max(1.0, area.height() - header));
    double x = area.left();
    // Each call moves x on by the column's width, so the order of the calls is the order of the
    // columns from left to right.
    auto column = [&](double widthPt) {
        QRectF r(x, g.Body.top(), widthPt * g.Pt, g.Body.height());
        x += r.width();
        return r;
    };
    g.IndexColumn = column(kIndexWidthPt);
    g.OpsColumn = column(kOpsWidthPt);
    // Without states the column has zero width: the notes column moves into its place and DrawBody
    // draws no frame for it.
    g.StatesColumn = column(FData.States().empty() ? 0 : kStatesWidthPt);
    g.NotesColumn = column(kNotesWidthPt);
    double total = 0;
    for (const auto& t : FLayout.Tracks) total += t.Width;
    double left = area.right() - x;
    for (const auto& t : FLayout.Tracks) {
        double w = total > 0 ? left * t.Width / total : 0;
        g.Tracks.emplace_back(x, g.Body.top(), w, g.Body.height());
        const double legends = FData.States().empty() ? 1 : 2;
        // Track headers end above the legend lines, which span the whole width at the bottom of
        // the header.
        g.TrackHeaders.emplace_back(x, g.Header.top(), w,
                                    HeaderHeightPt() * g.Pt - legends * kLegendPt * g.Pt);
        x += w;
    }
    return g;
}

// Linear between the view's start at the body's top and its end at the bottom. With the top at
// 100, a height of 200 and a view from 10 with a span of 10, y = 150 gives 12.5. Nothing is
// clamped, so a y outside the body gives a key outside the view.
double TPlotPainter::KeyAt(const TPlotGeometry& g, const TPlotView& v, double y) const {
    return v.From + (y - g.Body.top()) / g.Body.height() * v.Span();
}

// The inverse of KeyAt, likewise unclamped: callers cull or clip what falls outside the body. The
// view's span must not be zero.
double TPlotPainter::YOf(const TPlotGeometry& g, const TPlotView& v, double key) const {
    return g.Body.top() + (key - v.From) / v.Span() * g.Body.height();
}

// Only x is tested, so a point in the header above a track finds it too. The right edge is
// excluded, which gives a border shared by two tracks to the right one; outside the tracks the
// result is -1.
int TPlotPainter::TrackAt(const TPlotGeometry& g, QPointF at) const {
    for (size_t i = 0; i < g.Tracks.size(); ++i)
        if (at.x() >= g.Tracks[i].left() && at.x() < g.Tracks[i].right()) return int(i);
    return -1;
}

// ---------------------------------------------------------------- headers

void TPlotPainter::DrawHeaders(QPainter& p, const TPlotGeometry& g, const TPlotView& view) const {
    p.save();
    p.fillRect(g.Header, Qt::white);
    p.setPen(QPen(Qt::black, 0.5 * g.Pt));
    p.setFont(Font(g.Pt, kFontPt, true));
    QRectF indexHead(g.IndexColumn.left(), g.Header.top(), g.IndexColumn.width(),
                     g.TrackHeaders.empty() ? g.Header.height() : g.TrackHeaders[0].height());
    p.drawRect(indexHead);
    p.drawText(indexHead, Qt::AlignCenter | Qt::TextWordWrap,
               view.Index == TPlotIndex::Time ? Tr("Время") : Tr("Глубина, м"));
    // Geometry adds one header rectangle per track, so the same index serves both lists as long as
    // g was made for this layout.
    for (size_t i = 0; i < g.TrackHeaders.size(); ++i)
        DrawTrackHeader(p, g, g.TrackHeaders[i], FLayout.Tracks[i]);
    const double legends = FData.States().empty() ? 1 : 2;
    QRectF legend(g.Header.left(), g.Header.bottom() - legends * kLegendPt * g.Pt, g.Header.width(),
                  kLegendPt * g.Pt);
    DrawLegend(p, g, legend, view);
    if (!FData.States().empty()) DrawStateLegend(p, g, legend.translated(0, kLegendPt * g.Pt));
    p.restore();
}

// Each curve gets a row of kCurveLinePt: its name in the upper part, and the scale ends with a
// sample of the line in the lower part.
void TPlotPainter::DrawTrackHeader(QPainter& p, const TPlotGeometry& g, const QRectF& r,
                                   const TTrackSpec& t) const {
    p.setPen(QPen(Qt::black, 0.5 * g.Pt));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    double line = kCurveLinePt * g.Pt, pad = 2 * g.Pt;
    for (size_t k = 0; k < t.Curves.size(); ++k) {
        const TCurveSpec& c = t.Curves[k];
        // A curve the layout names but the data lacks still gets its row, labelled with its
        // VarName and without units.
        int idx = FData.CurveIndex(c.VarName);
        const TPlotCurveInfo* info = idx >= 0 ? &FData.Curves()[size_t(idx)] : nullptr;
        QRectF row(r.left() + pad, r.top() + double(k) * line, r.width() - 2 * pad, line);
        p.setPen(RgbColor(c.Color));
        p.setFont(Font(g.Pt, kFontPt, true));
        QRectF top(row.left(), row.top(), row.width(), line * 0.55);
        // The column's short name when its name does not fit.
        auto label = [&](const std::string& n) {
            QString text = ToQ(n);
            if (info && !info->Units.empty()) text += ", " + ToQ(_(info->Units));
            if (c.Log) text += " (log)";
            return text;
        };
        QString name = label(info ? _(info->Name) : c.VarName);
        // The width is measured in the full-size bold font set above, so the short name is tried
        // before FitHeaderText makes the letters smaller.
        if (info && !info->ShortName.empty() && p.fontMetrics().horizontalAdvance(name) > top.width())
            name = label(_(info->ShortName));
        p.drawText(top, Qt::AlignHCenter | Qt::AlignVCenter, FitHeaderText(p, g.Pt, name, top.width()));
        // FitHeaderText left a bold and perhaps smaller font in the painter; the scale ends need
        // the regular one, and their widths are measured with it below.
        p.setFont(Font(g.Pt));
        QRectF ends(row.left(), row.top() + line * 0.45, row.width(), line * 0.55);
        QString lo = NumberText(c.Min), hi = NumberText(c.Max);
        p.drawText(ends, Qt::AlignLeft | Qt::AlignVCenter, lo);
        p.drawText(ends, Qt::AlignRight | Qt::AlignVCenter, hi);
        // The line's sample runs between the scale ends, where there is room.
        double x0 = ends.left() + p.fontMetrics().horizontalAdvance(lo) + pad,
               x1 = ends.right() - p.fontMetrics().horizontalAdvance(hi) - pad;
        // In a narrow track the two numbers may leave no room, or x1 may even lie left of x0; the
        // sample is then left out.
        if (x1 - x0 < 4 * g.Pt) continue;
        p.setPen(CurvePen(g, c));
        p.drawLine(QPointF(x0, ends.center().y()), QPointF(x1, ends.center().y()));
    }
}

void TPlotPainter::DrawLegend(QPainter& p, const TPlotGeometry& g, const QRectF& r,
                              const TPlotView& v) const {
    p.setFont(Font(g.Pt));
    double x = r.left() + 2 * g.Pt, box = 6 * g.Pt;
    for (int c = 0; c < kCategoryCount; ++c) {
        p.fillRect(QRectF(x, r.center().y() - box / 2, box, box), RgbColor(kCategoryColors[size_t(c)]));
        x += box + 2 * g.Pt;
        QString name = ToQ(_(CategoryName(c)));
        p.setPen(Qt::black);
        double w = p.fontMetrics().horizontalAdvance(name);
        p.drawText(QRectF(x, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        x += w + 6 * g.Pt;
    }
    // Gas is drawn where the records were taken, not where it came from.
    if (v.Index == TPlotIndex::Depth && HasGas(FLayout)) {
        // The remark takes the width the categories left over and is aligned to the right edge.
        p.setPen(QColor(0x80, 0, 0));
        p.drawText(QRectF(x, r.top(), r.right() - x - 2 * g.Pt, r.height()),
                   Qt::AlignVCenter | Qt::AlignRight, ToQ(_("Газ без поправки на отставание")));
    }
}

void TPlotPainter::DrawStateLegend(QPainter& p, const TPlotGeometry& g, const QRectF& r) const {
    p.setFont(Font(g.Pt));
    double x = r.left() + 2 * g.Pt, box = 6 * g.Pt;
    // Each entry moves x on past its box and name, so the entries appear in the order of the
    // calls.
    auto entry = [&](uint32_t color, const QString& name) {
        p.fillRect(QRectF(x, r.center().y() - box / 2, box, box), RgbColor(color));
        x += box + 2 * g.Pt;
        p.setPen(Qt::black);
        double w = p.fontMetrics().horizontalAdvance(name);
        p.drawText(QRectF(x, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        x += w + 6 * g.Pt;
    };
    // The states in their band's order of a drilling day: making hole first.
    for (int s = 1; s < kRigStateCount; ++s) entry(kStateColors[size_t(s)], ToQ(StateShortName(uint8_t(s))));
    // State 0 is drawn after the others, and the connection colour last: it belongs to the marks
    // beside the index column, not to the states' strip.
    entry(kStateColors[0], ToQ(StateShortName(0)));
    entry(kConnectionColor, Tr("Наращивание"));
}

// ---------------------------------------------------------------- body

double TPlotPainter::TickStep(const TPlotGeometry& g, const TPlotView& v, double minPt) const {
    // Time keys are in days, so 1.0 / 1440 is one minute. Both lists must stay in ascending order,
    // since the first step that is wide enough is taken. For one day on a 720-point body and minPt
    // = 36, an hour takes 30 points, too few, and two hours take 60, so the grid is two-hourly.
    static const double timeSteps[] = {1.0 / 1440, 5.0 / 1440, 10.0 / 1440, 15.0 / 1440, 30.0 / 1440,
                                       1.0 / 24,   2.0 / 24,   3.0 / 24,    6.0 / 24,    12.0 / 24,
                                       1,          2,          7,           14,          30};
    static const double depthSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    double perPt = v.Span() / (g.Body.height() / g.Pt);
    const double* steps = v.Index == TPlotIndex::Time ? timeSteps : depthSteps;
    size_t n = v.Index == TPlotIndex::Time ? std::size(timeSteps) : std::size(depthSteps);
    for (size_t i = 0; i < n; ++i)
        if (steps[i] / perPt >= minPt) return steps[i];
    // For a very long view even the largest step is narrower than minPt; it is used all the same.
    return steps[n - 1];
}

void TPlotPainter::DrawBody(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const {
    p.save();
    p.fillRect(g.Body, Qt::white);
    // Labels, notes and marks may reach past the body's edges; the clip keeps them off the header.
    p.setClipRect(g.Body);
    // Grid and index labels.
    double step = TickStep(g, v, 36);
    QPen grid(QColor(0xD8, 0xD8, 0xD8), 0.4 * g.Pt);
    p.setFont(Font(g.Pt));
    // The first multiple of step inside the view. The small allowance keeps a line at the very top
    // when rounding makes the quotient slightly more than a whole number: 3.0000000001 gives 3,
    // not 4.
    double first = std::ceil(v.From / step - 1e-9) * step;
    for (double k = first; k <= v.To; k += step) {
        double y = YOf(g, v, k);
        p.setPen(grid);
        p.drawLine(QPointF(g.OpsColumn.left(), y), QPointF(g.Body.right(), y));
        p.setPen(Qt::black);
        // Adding the step over and over can leave k a hair under the full minute or day, which
        // would show the one before; 1e-7 of a day, about 9 ms, lifts it over.
        QString label = v.Index == TPlotIndex::Time
                            ? ToQ(step >= 1 ? ShownDayMonth(k + 1e-7) : FormatDateTime("hh:nn", k + 1e-7))
                            : NumberText(k);
        if (v.Index == TPlotIndex::Time && step < 1 && std::fabs(k - std::floor(k + 1e-7)) < 1e-6)
            label = ToQ(ShownDayMonth(k + 1e-7));  // midnight shows the day
        // Clear of the marks of connections and trips at the column's edge.
        const double marks = FData.Marks().empty() ? 0 : 2 * kMarkWidthPt;
        // Marks take two strips of 3 points, so the label has 42 of the column's 50 points with
        // them and 48 without.
        QRectF lr(g.IndexColumn.left(), y - 5 * g.Pt, g.IndexColumn.width() - (2 + marks) * g.Pt, 10 * g.Pt);
        p.drawText(lr, Qt::AlignRight | Qt::AlignVCenter, label);
    }
    if (FData.Empty()) {
        p.setPen(Qt::black);
        p.setFont(Font(g.Pt, 12, true));
        p.drawText(g.Body, Qt::AlignCenter, ToQ(_("нет записей")));
    } else {
        std::vector<size_t> rows = RowBounds(g, v);
        DrawOperations(p, g, v, rows);
        DrawStates(p, g, v, rows);
        DrawMarks(p, g, v);
        DrawNotes(p, g, v);
        for (size_t t = 0; t < FLayout.Tracks.size(); ++t)
            for (const auto& c : FLayout.Tracks[t].Curves) {
                // Setting the track's clip replaces the body's, and restore brings the body's back
                // before the next curve.
                p.save();
                p.setClipRect(g.Tracks[t]);
                DrawCurve(p, g, v, g.Tracks[t], c, rows);
                p.restore();
            }
    }
    // The frames lie on the body's border, where the clip would cut off part of their lines.
    p.setClipping(false);
    p.setPen(QPen(Qt::black, 0.5 * g.Pt));
    p.setBrush(Qt::NoBrush);
    for (const QRectF& r : {g.IndexColumn, g.OpsColumn, g.StatesColumn, g.NotesColumn})
        if (r.width() > 0) p.drawRect(r);
    for (const QRectF& r : g.Tracks) p.drawRect(r);
    p.restore();
}

// The time a device row stands for, or -1 if there is none. Against time it is the key at the
// row's middle; against depth it comes from a record, which is why rows must be the RowBounds of
// the same view.
double TPlotPainter::RowTime(const TPlotGeometry& g, const TPlotView& v, const std::vector<size_t>& rows,
                             size_t r) const {
    if (v.Index == TPlotIndex::Time) return KeyAt(g, v, g.Body.top() + double(r) + 0.5);
    // A row between records takes the next record's.
    const TPlotSeries& s = FData.Series(v.Index);
    // The first test catches rows above the first record, the second rows below the last one.
    if (rows[r + 1] == 0 || rows[r] >= s.Size()) return -1;
    return s.Time(rows[r]);
}

// Joins neighbouring rows of one colour into a single rectangle. A negative colour means the row
// stays unfilled, and the 64-bit type leaves room for that beside every 32-bit colour.
void TPlotPainter::FillRows(QPainter& p, const TPlotGeometry& g, const QRectF& column, size_t count,
                            const std::function<int64_t(size_t)>& colorOfRow) const {
    size_t from = 0;
    int64_t color = count ? colorOfRow(0) : -1;
    for (size_t r = 1; r <= count; ++r) {
        // After the last row comes -2, which differs from any colour and from -1, so the last run
        // is closed as well. For rows A, A, B the first fill covers rows 0 and 1 and the second
        // row 2.
        int64_t next = r < count ? colorOfRow(r) : -2;
        if (next == color) continue;
        if (color >= 0)
            p.fillRect(QRectF(column.left(), g.Body.top() + double(from), column.width(), double(r - from)),
                       RgbColor(uint32_t(color)));
        color = next;
        from = r;
    }
}

void TPlotPainter::DrawOperations(QPainter& p, const TPlotGeometry& g, const TPlotView& v,
                                  const std::vector<size_t>& rows) const {
    const auto& ops = FData.Operations();
    // Each device row takes the operation going on at its time (RowTime);
    // rows of one colour are filled at once, so that a journal of many short
    // operations costs no more than the rows it covers.
    FillRows(p, g, g.OpsColumn, rows.size() - 1, [&](size_t r) -> int64_t {
        const double t = RowTime(g, v, rows, r);
        if (t < 0) return -1;
        // Finds the last operation that starts at or before t, so the list must be sorted by
        // Start. Only that one is considered: if it stopped before t, the row stays empty.
        auto it = std::upper_bound(ops.begin(), ops.end(), t,
                                   [](double x, const auto& op) { return x < op.Start; });
        if (it == ops.begin() || (it - 1)->Stop < t) return -1;
        return CategoryColorOfKind((it - 1)->Kind);
    });
}

void TPlotPainter::DrawStates(QPainter& p, const TPlotGeometry& g, const TPlotView& v,
                              const std::vector<size_t>& rows) const {
    if (FData.States().empty()) return;
    FillRows(p, g, g.StatesColumn, rows.size() - 1, [&](size_t r) -> int64_t {
        const double t = RowTime(g, v, rows, r);
        const int state = t < 0 ? -1 : FData.StateAt(t);
        return state < 0 ? -1 : int64_t(StateColor(uint8_t(state)));
    });
}

void TPlotPainter::DrawMarks(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const {
    // Against depth a connection or a trip has no stretch of its own.
    if (v.Index != TPlotIndex::Time) return;
    const double w = kMarkWidthPt * g.Pt;
    for (const TPlotMark& m : FData.Marks()) {
        if (m.Stop < v.From || m.Start > v.To) continue;
        // At least one pixel high, so that a short connection stays visible in a long view.
        const double top = YOf(g, v, m.Start), bottom = std::max(YOf(g, v, m.Stop), top + 1);
        // Connections at the index column's edge, trips beside them.
        const bool connection = m.Kind == TPlotMark::Connection;
        // Connections fill the last 3 points of the index column and trips the 3 before them, the
        // room DrawBody keeps free of labels.
        const double x = g.IndexColumn.right() - (connection ? w : 2 * w);
        const uint32_t color = connection                    ? kConnectionColor
                               : m.Kind == TPlotMark::TripIn ? kStateColors[size_t(TRigState::TripIn)]
                                                             : kStateColors[size_t(TRigState::TripOut)];
        p.fillRect(QRectF(x, top, w, bottom - top), RgbColor(color));
    }
}

void TPlotPainter::DrawNotes(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const {
    double size = 4 * g.Pt;
    for (size_t i = 0; i < FData.Notes().size(); ++i) {
        const TPlotNote& n = FData.Notes()[i];
        double y = YOf(g, v, v.Index == TPlotIndex::Time ? n.Time : n.Depth);
        // A note just outside the view is still drawn while part of its triangle, 4 points up or
        // down, reaches into the body.
        if (y < g.Body.top() - size || y > g.Body.bottom() + size) continue;
        QPainterPath tri;
        double x = g.NotesColumn.left() + 1.5 * g.Pt;
        tri.moveTo(x, y - size);
        tri.lineTo(x + 2 * size, y);
        tri.lineTo(x, y + size);
        tri.closeSubpath();
        // Colour 0 counts as none set and is drawn blue.
        p.fillPath(tri, RgbColor(n.Color ? n.Color : 0x0000FF));
    }
}

// Gives the index of the note nearest to the point within 5 points of height, or -1.
int TPlotPainter::NoteAt(const TPlotGeometry& g, const TPlotView& v, QPointF at) const {
    if (at.x() < g.NotesColumn.left() || at.x() > g.NotesColumn.right()) return -1;
    int best = -1;
    double bestDist = 5 * g.Pt;
    for (size_t i = 0; i < FData.Notes().size(); ++i) {
        const TPlotNote& n = FData.Notes()[i];
        double d = std::fabs(YOf(g, v, v.Index == TPlotIndex::Time ? n.Time : n.Depth) - at.y());
        // On equal distance the later note wins, which is also the one DrawNotes paints on top.
        if (d <= bestDist) {
            bestDist = d;
            best = int(i);
        }
    }
    return best;
}

// Entry r is the first record at or below the top edge of device row r, so row r holds the records
// from rows[r] up to but not including rows[r + 1]. That takes one entry more than there are rows:
// a height of 300.4 gives 301 rows and 302 entries. Equal neighbours mean a row without records.
std::vector<size_t> TPlotPainter::RowBounds(const TPlotGeometry& g, const TPlotView& v) const {
    const TPlotSeries& s = FData.Series(v.Index);
    size_t count = size_t(std::ceil(g.Body.height()));
    std::vector<size_t> rows(count + 1);
    for (size_t r = 0; r <= count; ++r)
        rows[r] = s.LowerBound(v.Index, KeyAt(g, v, g.Body.top() + double(r)));
    return rows;
}

QPen TPlotPainter::CurvePen(const TPlotGeometry& g, const TCurveSpec& c) {
    double width = std::max(0.5, double(c.Width)) * g.Pt;
    // A line of about one device pixel is drawn as a cosmetic one, which the
    // raster engine draws many times faster than a stroked outline.
    QPen pen(RgbColor(c.Color), width < 1.5 ? 0 : width, PenStyle(c.Style));
    // A bevel cuts off sharp corners, where a mitre join would stick out beyond the value drawn.
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// Draws at most a few points per device row, however many samples fall in it: the line enters at
// the row's first value, sweeps from its minimum to its maximum and leaves at its last. Samples 5,
// 1, 9, 4 in one row give a horizontal stroke over 1 to 9 that goes on from 4, so short peaks are
// not lost.
void TPlotPainter::DrawCurve(QPainter& p, const TPlotGeometry& g, const TPlotView& v, const QRectF& track,
                             const TCurveSpec& c, const std::vector<size_t>& rows) const {
    int curve = FData.CurveIndex(c.VarName);
    if (curve < 0) return;
    const TPlotSeries& s = FData.Series(v.Index);
    std::span<const float> values = s.Values(size_t(curve));
    if (s.Size() == 0) return;
    auto x = [&](double value) {
        // Values off the scale run along the track's edge instead of leaving it.
        return track.left() + std::clamp(c.Position(value), 0.0, 1.0) * track.width();
    };
    QPainterPath path;
    bool open = false;  // the path has a point the next one may join
    size_t last = 0;  // the sample the path ends at
    // Joins the new point to the path unless missing values or a break in the records lie between.
    // It compares last with first, so last must be the final sample already drawn when it is
    // called.
    auto reach = [&](double px, double py, size_t first) {
        if (open && !s.BreakBetween(last, first))
            path.lineTo(px, py);
        else
            path.moveTo(px, py);
        open = true;
    };
    // The sample above the body joins the first one inside it.
    size_t begin = rows.front();
    if (begin > 0 && !std::isnan(values[begin - 1])) {
        path.moveTo(x(values[begin - 1]), YOf(g, v, s.Key(v.Index, begin - 1)));
        open = true;
        last = begin - 1;
    }
    size_t i0 = begin;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        size_t i1 = rows[r + 1];
        if (i0 < i1) {
            TMinMax m = s.Extremes(size_t(curve), i0, i1);
            if (m.Empty()) {
                // A row whose samples are all missing interrupts the line; a row with no samples
                // at all does not, so sparse records stay joined.
                open = false;
            } else {
                double y = g.Body.top() + double(r) + 0.5;
                // A single sample is placed at its own key rather than the row's middle, which
                // keeps the slopes true when the view is zoomed in.
                if (i1 - i0 == 1) y = YOf(g, v, s.Key(v.Index, i0));
                // If the row's first or last sample is missing, the minimum or maximum stands in,
                // so a NaN never gets into the path.
                float a = std::isnan(values[i0]) ? m.Min : values[i0];
                float b = std::isnan(values[i1 - 1]) ? m.Max : values[i1 - 1];
                reach(x(a), y, i0);
                if (m.Min != m.Max) {
                    path.lineTo(x(m.Min), y);
                    path.lineTo(x(m.Max), y);
                }
                path.lineTo(x(b), y);
                last = i1 - 1;
            }
        }
        // The next row starts where this one ended; after the loop i0 is the first sample below
        // the body.
        i0 = i1;
    }
    // And the sample below it.
    if (i0 < s.Size() && !std::isnan(values[i0])) reach(x(values[i0]), YOf(g, v, s.Key(v.Index, i0)), i0);
    p.setPen(CurvePen(g, c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

TReadOut TPlotPainter::ReadOut(const TPlotView& v, double key) const {
    TReadOut out;
    const TPlotSeries& s = FData.Series(v.Index);
    size_t i = s.Nearest(v.Index, key);
    // Without a record to show, as in an empty series, the result goes back with Valid not set
    // here.
    if (i >= s.Size()) return out;
    out.Valid = true;
    out.Time = s.Time(i);
    out.Depth = s.Depth(i);
    if (int state = FData.StateAt(out.Time); state >= 0) out.State = StateName(uint8_t(state));
    for (const auto& t : FLayout.Tracks)
        for (const auto& c : t.Curves) {
            int idx = FData.CurveIndex(c.VarName);
            // Curves the data lacks are skipped, so Values can be shorter than the layout's list
            // of curves; each entry carries its own name and colour for that reason.
            if (idx < 0) continue;
            const TPlotCurveInfo& info = FData.Curves()[size_t(idx)];
            std::string units = info.Units.empty() ? std::string() : _(info.Units);
            out.Values.push_back({_(info.Name), units, s.Value(size_t(idx), i), c.Color});
        }
    return out;
}
