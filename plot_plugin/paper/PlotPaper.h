// A chart on paper: pages of a chosen scale (or the whole range on one page),
// each with a header of what it shows and the track headers, written as PDF
// (every page in one file), SVG or PNG (a file per page), or printed.
#pragma once

#include "PlotPages.h"
#include "PlotPainter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

#include <functional>
#include <string>
#include <vector>

// Margins of a chart's page, and millimetres in an inch.
inline constexpr double kPaperMarginMm = 10, kMmPerInch = 25.4;

struct TPaperOptions {
    TPlotView Range;  // the index and the stretch of it to print
    TPageScale Scale;
    bool Landscape = false;
    int Dpi = 300;  // PDF and printers; an image page is drawn at ImageDpi
    int ImageDpi = 150;
};

class TPlotPaper {
public:
    TPlotPaper(const TPlotData& data, const TPlotLayout& layout, TPaperOptions options);

    // The index stretch of every page.
    const std::vector<std::pair<double, double>>& Pages() const { return FPages; }
    // Writes the chart; the format by the file's extension (.pdf, .svg, .png).
    // A PDF holds every page; SVG and PNG pages go to FILE, FILE-2, ... Returns
    // the files written. Throws Exception when a file cannot be written.
    std::vector<std::string> Write(const std::string& file) const;
    // Draws every page on a paged device already set up (a printer, a PDF writer).
    void Paint(QPagedPaintDevice& device) const;
    // Draws page `page` (0-based) into a painter whose device has `dpi` and
    // whose page is `pageRect` (device units).
    void DrawPage(QPainter& p, QRectF pageRect, double dpi, size_t page) const;

    QPageLayout PageLayout() const;

private:
    // Height in millimetres that the chart's body has on a page.
    double BodyHeightMm() const;
    std::string HeaderText(size_t page) const;

    const TPlotData& FData;
    const TPlotLayout& FLayout;
    TPaperOptions FOptions;
    TPlotPainter FPainter;
    std::vector<std::pair<double, double>> FPages;
};

// The file name of page `page` (0-based) of an SVG or PNG export: FILE, FILE-2, ...
std::string PageFileName(const std::string& file, size_t page);

// Draws page `page` (0-based) into a painter whose device has `dpi` and whose
// page is `pageRect` (device units).
using TDrawPage = std::function<void(QPainter& p, QRectF pageRect, double dpi, size_t page)>;
// Pages laid out as `layout`, written by the file's extension: a PDF of every
// page at `dpi`, or SVG or PNG files of a page each (PageFileName) at 96 and
// `imageDpi` dots per inch. Returns the files written; throws Exception when a
// file cannot be written.
std::vector<std::string> WritePaper(const std::string& file, const QPageLayout& layout, size_t pages,
                                    const std::string& title, int dpi, int imageDpi, const TDrawPage& draw);
// The same pages on a paged device already set up (a printer, a PDF writer).
void PaintPaper(QPagedPaintDevice& device, const QPageLayout& layout, size_t pages, const TDrawPage& draw);

// Fills a page white and writes `text` as its head, `headMm` high, in
// `sizePt` points; returns the rest of the page, for the chart.
QRectF DrawPageHead(QPainter& p, QRectF pageRect, double dpi, double headMm, double sizePt,
                    const std::string& text);

// Qt draws text only in a GUI application: makes one on the offscreen
// platform (no display needed) when the process has no application yet, as a
// script's or a report's drawing needs. Throws Exception when the process has
// an application without a GUI, in which no text can be drawn.
void EnsurePaperApplication();
