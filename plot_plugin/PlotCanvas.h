// The chart's drawing surface: headers on top, tracks below with the index
// running down. The wheel zooms around the pointer, dragging pans, Home shows
// everything; the pointer's place is the cursor line, a click on a track's
// header asks for that track to be edited.
#pragma once

#include "PlotPainter.h"

#include <QWidget>

class TPlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TPlotCanvas(QWidget* parent = nullptr);
    // The data and layout stay the caller's and must outlive their use here.
    void SetChart(const TPlotData* data, const TPlotLayout* layout);
    void SetIndex(TPlotIndex index);  // shows everything of the new index
    TPlotIndex Index() const { return FView.Index; }
    const TPlotView& View() const { return FView; }
    void SetView(double from, double to);
    void ShowAll();
    // Centres the view on an index value, keeping its span.
    void CenterOn(double key);
    // Puts the cursor line on an index value and tells the read-out.
    void SetCursorKey(double key);
    double CursorKey() const { return FCursorKey; }
    bool HasCursor() const { return FHasCursor; }
    TPlotGeometry Geometry() const;
    TReadOut CurrentReadOut() const;

signals:
    void ReadOutChanged();
    void HeaderClicked(int track);
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    double Dpi() const { return logicalDpiY(); }

    const TPlotData* FData = nullptr;
    const TPlotLayout* FLayout = nullptr;
    TPlotView FView;
    bool FDragging = false;
    double FDragY = 0, FDragFrom = 0;
    double FCursorKey = 0;
    bool FHasCursor = false;
};
