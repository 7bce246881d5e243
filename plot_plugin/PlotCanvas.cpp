/*
 * Shows an interval of time or depth of a chart it does not own and turns wheel, mouse and keys
 * into changes of that interval. A TPlotPainter made afresh for each call does the drawing and
 * converts between pixels and index values. Changes of the interval go through SetView, which
 * repaints and emits ViewChanged. The cursor is kept as an index value, not a pixel, so it holds
 * its place in the data when the view moves.
 */
#include "PlotCanvas.h"

#include "DateForms.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

TPlotCanvas::TPlotCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("Canvas");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 300);
}

// Leaves the view and the cursor alone, so a changed layout does not move the chart. It is also
// the way to repaint after the data behind the same pointers has changed.
void TPlotCanvas::SetChart(const TPlotData* data, const TPlotLayout* layout) {
    FData = data;
    FLayout = layout;
    update();
}

// The cursor is dropped because its key belongs to the old index: a time means nothing as a depth.
void TPlotCanvas::SetIndex(TPlotIndex index) {
    FView.Index = index;
    FHasCursor = false;
    ShowAll();
}

void TPlotCanvas::SetView(double from, double to) {
    // Written as a negation so that NaN is refused along with empty and reversed ranges; the old
    // view then stays.
    if (!(to > from)) return;
    FView.From = from;
    FView.To = to;
    update();
    emit ViewChanged();
}

void TPlotCanvas::ShowAll() {
    double from = 0, to = 1;
    if (FData) FData->FullRange(FView.Index, from, to);
    SetView(from, to);
}

// A view of 100 to 200 centred on 300 becomes 250 to 350. The range is not held within the data.
void TPlotCanvas::CenterOn(double key) {
    double half = FView.Span() / 2;
    SetView(key - half, key + half);
    SetCursorKey(key);
}

void TPlotCanvas::SetCursorKey(double key) {
    FCursorKey = key;
    FHasCursor = true;
    update();
    emit ReadOutChanged();
}

TPlotGeometry TPlotCanvas::Geometry() const {
    if (!FData || !FLayout) return {};
    return TPlotPainter(*FData, *FLayout).Geometry(QRectF(rect()), Dpi());
}

TReadOut TPlotCanvas::CurrentReadOut() const {
    if (!FData || !FLayout || !FHasCursor) return {};
    return TPlotPainter(*FData, *FLayout).ReadOut(FView, FCursorKey);
}

void TPlotCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!FData || !FLayout) return;
    if (FData->Empty()) {
        // No records, no index: its span would be the day count's zero (30.12.1899).
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        p.setFont(bold);
        p.setPen(palette().windowText().color());
        p.drawText(rect(), Qt::AlignCenter, Tr("нет записей"));
        return;
    }
    TPlotPainter painter(*FData, *FLayout);
    TPlotGeometry g = painter.Geometry(QRectF(rect()), Dpi());
    painter.Draw(p, g, FView);
    if (FHasCursor) {
        double y = painter.YOf(g, FView, FCursorKey);
        // After a zoom or a pan the cursor may lie outside the view; its key is kept, only the
        // line is left out.
        if (y >= g.Body.top() && y <= g.Body.bottom()) {
            p.setPen(QPen(QColor(0xC0, 0, 0), 1, Qt::DashLine));
            p.drawLine(QPointF(g.Body.left(), y), QPointF(g.Body.right(), y));
        }
    }
}

void TPlotCanvas::wheelEvent(QWheelEvent* e) {
    TPlotGeometry g = Geometry();
    // Over the headers the pointer counts as being at the top of the tracks.
    double y = std::clamp(e->position().y(), g.Body.top(), g.Body.bottom());
    double steps = e->angleDelta().y() / 120.0;
    if (steps == 0 || !FData) return;
    double key = TPlotPainter(*FData, *FLayout).KeyAt(g, FView, y);
    // A notch is 120 units: one forward leaves 0.8 of the span, one back makes it 1.25 times as
    // long. With a view of 0 to 100 and the pointer a quarter down at key 25, the new view is 5 to
    // 85, where 25 is still a quarter down.
    double span = FView.Span() * std::pow(0.8, steps);
    double at = (y - g.Body.top()) / g.Body.height();
    SetView(key - at * span, key + (1 - at) * span);
    e->accept();
}

void TPlotCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !FData) return;
    TPlotGeometry g = Geometry();
    // A press on the headers never starts a drag, even when it hits no track.
    if (e->position().y() < g.Body.top()) {
        int track = TPlotPainter(*FData, *FLayout).TrackAt(g, e->position());
        if (track >= 0) emit HeaderClicked(track);
        return;
    }
    FDragging = true;
    FDragY = e->position().y();
    FDragFrom = FView.From;
    setCursor(Qt::ClosedHandCursor);
}

void TPlotCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (!FData) return;
    TPlotGeometry g = Geometry();
    if (FDragging) {
        // Measured from the place of the press and the view at that time, so rounding does not add
        // up over many moves. With a body of 500 pixels and a span of 10, a drag of 50 pixels down
        // turns 20 to 30 into 19 to 29.
        double shift = (e->position().y() - FDragY) / g.Body.height() * FView.Span();
        double span = FView.Span();
        SetView(FDragFrom - shift, FDragFrom - shift + span);
        return;
    }
    if (e->position().y() >= g.Body.top())
        SetCursorKey(TPlotPainter(*FData, *FLayout).KeyAt(g, FView, e->position().y()));
}

void TPlotCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragging = false;
    unsetCursor();
}

void TPlotCanvas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Home) {
        ShowAll();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TPlotCanvas::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && FData) {
        auto* help = static_cast<QHelpEvent*>(e);
        TPlotPainter painter(*FData, *FLayout);
        int note = painter.NoteAt(Geometry(), FView, help->pos());
        if (note >= 0) {
            const TPlotNote& n = FData->Notes()[size_t(note)];
            QToolTip::showText(help->globalPos(), ToQ(ShownDateTime(n.Time) + "\n" + n.Text), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(e);
}
