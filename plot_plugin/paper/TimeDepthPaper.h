// A time-depth chart on paper: one page (A4, landscape unless asked
// otherwise) with a header of what it shows, written as PDF, SVG or PNG, or
// printed; and the chart of a hole drawn into a PNG picture without a window,
// for a report to paste.
#pragma once

#include "TimeDepthPainter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

#include <string>
#include <vector>

class TGeoObject;

struct TTimeDepthPaperOptions {
    TTimeDepthView Range;  // the elapsed days to show
    bool Landscape = true;
    int Dpi = 300;  // PDF and printers; an image is drawn at ImageDpi
    int ImageDpi = 150;
};

class TTimeDepthPaper {
public:
    TTimeDepthPaper(const TTimeDepthChart& chart, TTimeDepthPaperOptions options);

    // Writes the page; the format by the file's extension (.pdf, .svg, .png).
    // Returns the file written; throws Exception when it cannot be written.
    std::vector<std::string> Write(const std::string& file) const;
    void Paint(QPagedPaintDevice& device) const;
    // Draws the page into `pageRect` (device units) of a device of `dpi`.
    void DrawPage(QPainter& p, QRectF pageRect, double dpi) const;
    QPageLayout PageLayout() const;
    std::string HeaderText() const;

private:
    const TTimeDepthChart& FChart;
    TTimeDepthPaperOptions FOptions;
};

// The time-depth chart of a hole or of an area's holes, as its window opens
// on it (with the plan remembered for a hole, when there is one and it
// reads), drawn into a PNG file of `width` x `height` pixels at 150 dots per
// inch, with a line of what it shows on top: the picture a report pastes
// (the balance report's chart painter has this very form). Needs no display:
// without a GUI application the process gets one on the offscreen platform
// (EnsurePaperApplication). Reads the holes' run files (no run of the tree
// loads its records). False, no file written, when the object is neither a
// hole nor an area or there is nothing to draw; throws Exception when the
// file cannot be written.
bool WriteTimeDepthPicture(TGeoObject& obj, const std::string& pngFile, int width = 1800, int height = 1100);
