// The time-depth chart's drawing surface: elapsed days to the right, depth
// down. The wheel zooms the days around the pointer, dragging pans, Home
// shows everything; the pointer's day is the cursor line of the read-out.
#pragma once

#include "TimeDepthPainter.h"

#include <QWidget>

class TTimeDepthCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TTimeDepthCanvas(QWidget* parent = nullptr);
    // The chart stays the caller's and must outlive its use here.
    void SetChart(const TTimeDepthChart* chart);
    const TTimeDepthView& View() const { return FView; }
    void SetView(double fromDay, double toDay);
    void ShowAll();
    void SetCursorDay(double day);
    bool HasCursor() const { return FHasCursor; }
    double CursorDay() const { return FCursorDay; }
    TTimeDepthGeometry Geometry() const;
    TTimeDepthReadOut CurrentReadOut() const;

signals:
    void ReadOutChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double Dpi() const { return logicalDpiY(); }
    // The widget less a small margin.
    QRectF ChartArea() const { return QRectF(rect()).adjusted(4, 4, -4, -2); }

    const TTimeDepthChart* FChart = nullptr;
    TTimeDepthView FView;
    bool FDragging = false;
    double FDragX = 0, FDragFrom = 0;
    double FCursorDay = 0;
    bool FHasCursor = false;
};
