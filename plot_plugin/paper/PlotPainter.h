// Draws a chart with QPainter into any device: the window, a PDF or SVG page,
// an image. Sizes are given in points and turned into device units by the
// device's resolution, so that a page and a window look alike; curves are
// drawn from one envelope per device row of the body.
#pragma once

#include "PlotData.h"
#include "PlotLayout.h"
#include "QtText.h"

#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// The stretch of an index that the body shows, top to bottom.
struct TPlotView {
    TPlotIndex Index = TPlotIndex::Time;
    double From = 0, To = 1;
    double Span() const { return To - From; }
};

// Where the parts of a chart lie in the area it is drawn in.
struct TPlotGeometry {
    QRectF Header;  // the track headers and the legend
    QRectF Body;  // the curves, the index running down
    QRectF IndexColumn, OpsColumn, StatesColumn, NotesColumn;  // within the body's height; no
                                                               // states column where there are none
    std::vector<QRectF> TrackHeaders, Tracks;
    double Pt = 1;  // device units per point
};

// What the read-out shows for one place of the index.
struct TReadOut {
    bool Valid = false;
    double Time = 0, Depth = 0;
    struct TValue {
        std::string Name, Units;
        float Value = 0;
        uint32_t Color = 0;
    };
    std::vector<TValue> Values;  // one per curve of the layout, in track order
    std::string State;  // the rig state at that time, when the states are told
};

class TPlotPainter {
public:
    TPlotPainter(const TPlotData& data, const TPlotLayout& layout) : FData(data), FLayout(layout) {}

    // Geometry of the chart in `area` of a device of `dpi` dots per inch.
    TPlotGeometry Geometry(QRectF area, double dpi) const;
    // Height of the headers (tracks and legend) in points.
    double HeaderHeightPt() const;

    void DrawHeaders(QPainter& p, const TPlotGeometry& g, const TPlotView& view) const;
    void DrawBody(QPainter& p, const TPlotGeometry& g, const TPlotView& view) const;
    void Draw(QPainter& p, const TPlotGeometry& g, const TPlotView& view) const {
        DrawHeaders(p, g, view);
        DrawBody(p, g, view);
    }

    // The index at a height of the body, and the height of an index value.
    double KeyAt(const TPlotGeometry& g, const TPlotView& v, double y) const;
    double YOf(const TPlotGeometry& g, const TPlotView& v, double key) const;
    // The track whose header (or body column) holds the point; -1 for none.
    int TrackAt(const TPlotGeometry& g, QPointF at) const;
    // The note whose marker is at the point; -1 for none.
    int NoteAt(const TPlotGeometry& g, const TPlotView& v, QPointF at) const;
    // The values of the sample nearest to the index value `key`.
    TReadOut ReadOut(const TPlotView& v, double key) const;

    const TPlotData& Data() const { return FData; }
    const TPlotLayout& Layout() const { return FLayout; }

private:
    void DrawIndexColumn(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const;
    // The first sample of every device row of the body, and the end of the last row.
    std::vector<size_t> RowBounds(const TPlotGeometry& g, const TPlotView& v) const;
    static QPen CurvePen(const TPlotGeometry& g, const TCurveSpec& c);
    void DrawOperations(QPainter& p, const TPlotGeometry& g, const TPlotView& v,
                        const std::vector<size_t>& rows) const;
    // The band of rig states, as the operations' band beside it.
    void DrawStates(QPainter& p, const TPlotGeometry& g, const TPlotView& v,
                    const std::vector<size_t>& rows) const;
    // Fills rows of a column by a colour per row (-1: none), rows of one
    // colour at once.
    void FillRows(QPainter& p, const TPlotGeometry& g, const QRectF& column, size_t count,
                  const std::function<int64_t(size_t)>& colorOfRow) const;
    // The time a device row stands for: its middle against time; against
    // depth, when its first record (or the next one below it) was taken;
    // -1 for none.
    double RowTime(const TPlotGeometry& g, const TPlotView& v, const std::vector<size_t>& rows,
                   size_t r) const;
    // Connections and trips along the index, against time.
    void DrawMarks(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const;
    void DrawStateLegend(QPainter& p, const TPlotGeometry& g, const QRectF& r) const;
    void DrawNotes(QPainter& p, const TPlotGeometry& g, const TPlotView& v) const;
    void DrawCurve(QPainter& p, const TPlotGeometry& g, const TPlotView& v, const QRectF& track,
                   const TCurveSpec& c, const std::vector<size_t>& rows) const;
    void DrawTrackHeader(QPainter& p, const TPlotGeometry& g, const QRectF& r, const TTrackSpec& t) const;
    void DrawLegend(QPainter& p, const TPlotGeometry& g, const QRectF& r, const TPlotView& v) const;
    // Grid steps of the index fitting the body: a tick at least every `minPt` points.
    double TickStep(const TPlotGeometry& g, const TPlotView& v, double minPt) const;

    const TPlotData& FData;
    const TPlotLayout& FLayout;
};

// The colour of 0xRRGGBB.
QColor RgbColor(uint32_t rgb);
// A value as the read-out and the headers show it: up to three decimals.
QString NumberText(double v);
// The charts' font, `sizePt` points high on a device of `pt` units a point.
QFont ChartFont(double pt, double sizePt, bool bold = false);
