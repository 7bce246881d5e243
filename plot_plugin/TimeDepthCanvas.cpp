/*
 * Paints the chart it points to and turns the wheel, drags and keys into a new view, and pointer
 * moves into a new cursor day. Handlers change state through SetView and SetCursorDay, which also
 * ask for a repaint and tell the read-out. Painting and pointer handling work out the geometry
 * from the current widget size, so both refer to the same body rectangle. Without a chart the
 * surface is plain white and the mouse does nothing.
 */
#include "TimeDepthCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TTimeDepthCanvas::TTimeDepthCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("TimeDepthCanvas");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 300);
}

void TTimeDepthCanvas::SetChart(const TTimeDepthChart* chart) {
    FChart = chart;
    update();
}

void TTimeDepthCanvas::SetView(double fromDay, double toDay) {
    // Written as a negation so that NaN is refused as well as an empty or reversed range; the old
    // view then stays.
    if (!(toDay > fromDay)) return;
    FView = {fromDay, toDay};
    update();
    if (FHasCursor) emit ReadOutChanged();
}

void TTimeDepthCanvas::ShowAll() {
    TTimeDepthView all = FChart ? FChart->FullView() : TTimeDepthView{};
    SetView(all.FromDay, all.ToDay);
}

void TTimeDepthCanvas::SetCursorDay(double day) {
    FCursorDay = day;
    FHasCursor = true;
    update();
    emit ReadOutChanged();
}

TTimeDepthGeometry TTimeDepthCanvas::Geometry() const {
    if (!FChart) return {};
    return TTimeDepthPainter(*FChart).Geometry(ChartArea(), Dpi());
}

TTimeDepthReadOut TTimeDepthCanvas::CurrentReadOut() const {
    if (!FChart || !FHasCursor) return {};
    return TTimeDepthPainter(*FChart).ReadOut(FCursorDay);
}

void TTimeDepthCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!FChart) return;
    TTimeDepthPainter painter(*FChart);
    TTimeDepthGeometry g = painter.Geometry(ChartArea(), Dpi());
    painter.Draw(p, g, FView);
    if (FHasCursor) {
        double x = painter.XOf(g, FView, FCursorDay);
        if (x >= g.Body.left() && x <= g.Body.right()) {
            p.setPen(QPen(QColor(0xC0, 0, 0), 1, Qt::DashLine));
            p.drawLine(QPointF(x, g.Body.top()), QPointF(x, g.Body.bottom()));
        }
    }
}

void TTimeDepthCanvas::wheelEvent(QWheelEvent* e) {
    double steps = e->angleDelta().y() / 120.0;
    if (steps == 0 || !FChart) return;
    TTimeDepthGeometry g = Geometry();
    double x = std::clamp(e->position().x(), g.Body.left(), g.Body.right());
    double day = TTimeDepthPainter(*FChart).DayAt(g, FView, x);
    double span = FView.Span() * std::pow(0.8, steps);
    // The day under the pointer keeps its share of the width. With a view of 0 to 40 and the
    // pointer a quarter across, one step up gives a span of 32 around day 10: 2 to 34.
    double at = (x - g.Body.left()) / g.Body.width();
    SetView(day - at * span, day + (1 - at) * span);
    e->accept();
}

void TTimeDepthCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !FChart) return;
    FDragging = true;
    FDragX = e->position().x();
    FDragFrom = FView.FromDay;
    setCursor(Qt::ClosedHandCursor);
}

void TTimeDepthCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (!FChart) return;
    TTimeDepthGeometry g = Geometry();
    if (FDragging) {
        // Measured from the press, not from the last move, so rounding does not pile up. A drag of
        // 100 pixels right over a body 500 wide, with a span of 50, starts the view 10 days
        // earlier.
        double shift = (e->position().x() - FDragX) / g.Body.width() * FView.Span();
        double span = FView.Span();
        SetView(FDragFrom - shift, FDragFrom - shift + span);
        return;
    }
    if (g.Body.contains(e->position()))
        SetCursorDay(TTimeDepthPainter(*FChart).DayAt(g, FView, e->position().x()));
}

void TTimeDepthCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragging = false;
    unsetCursor();
}

void TTimeDepthCanvas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Home) {
        ShowAll();
        return;
    }
    QWidget::keyPressEvent(e);
}
