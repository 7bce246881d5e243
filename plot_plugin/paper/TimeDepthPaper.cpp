/*
 * Lays a time-depth chart out on one page: a head line made of the title, date span and greatest
 * depth, then the curves in the rectangle DrawPageHead leaves. Paint and Write both go through
 * DrawPage, so printer and file share one layout. WriteTimeDepthPicture instead builds a chart of
 * its own from the object and draws it straight into an image over the full view. TTimeDepthPaper
 * keeps only a reference to its chart, which must outlive it.
 */
#include "TimeDepthPaper.h"

#include "DateForms.h"
#include "GeoObj.h"
#include "PlotPaper.h"
#include "Translate.h"
#include "misc.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr double kTimeDepthHeadMm = 14;

// What the chart shows, in a line or two: the title and the holes' spans.
std::string WhatItShows(const TTimeDepthChart& chart) {
    std::string text = chart.Title;
    TSeconds first = 0, last = 0;
    bool any = false;
    double deepest = 0;
    for (const auto& h : chart.Holes()) {
        // A hole with neither records nor operations would otherwise stretch the dates by its
        // origin.
        if (!h.HasRecords() && h.Operations.empty()) continue;
        TSeconds end = h.Origin + h.Span();
        // The first hole counted sets both ends, since a minimum taken with the initial 0 would
        // stay there. Origins 100 and 160 with spans 50 and 20 give 100 to 180.
        first = any ? std::min(first, h.Origin) : h.Origin;
        last = any ? std::max(last, end) : end;
        any = true;
        deepest = std::max(deepest, h.Deepest());
    }
    if (any)
        text += "\n" + FormatText(_("%s - %s, до %s м"), ShownDate(FromSeconds(first)),
                                  ShownDate(FromSeconds(last)), NumberText(deepest).toStdString());
    return text;
}

}  // namespace

TTimeDepthPaper::TTimeDepthPaper(const TTimeDepthChart& chart, TTimeDepthPaperOptions options)
    : FChart(chart), FOptions(options) {}

QPageLayout TTimeDepthPaper::PageLayout() const {
    return QPageLayout(
        QPageSize(QPageSize::A4), FOptions.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kPaperMarginMm, kPaperMarginMm, kPaperMarginMm, kPaperMarginMm), QPageLayout::Millimeter);
}

std::string TTimeDepthPaper::HeaderText() const {
    std::string range = FormatText(_("Сутки %s - %s"), NumberText(FOptions.Range.FromDay).toStdString(),
                                   NumberText(FOptions.Range.ToDay).toStdString());
    return _("Время–глубина") + "   " + WhatItShows(FChart) + "   " + range;
}

void TTimeDepthPaper::DrawPage(QPainter& p, QRectF pageRect, double dpi) const {
    QRectF chart = DrawPageHead(p, pageRect, dpi, kTimeDepthHeadMm, 8, HeaderText());
    TTimeDepthPainter painter(FChart);
    painter.Draw(p, painter.Geometry(chart, dpi), FOptions.Range);
}

void TTimeDepthPaper::Paint(QPagedPaintDevice& device) const {
    PaintPaper(device, PageLayout(), 1,
               [this](QPainter& p, QRectF page, double dpi, size_t) { DrawPage(p, page, dpi); });
}

std::vector<std::string> TTimeDepthPaper::Write(const std::string& file) const {
    return WritePaper(file, PageLayout(), 1, FChart.Title, FOptions.Dpi, FOptions.ImageDpi,
                      [this](QPainter& p, QRectF page, double dpi, size_t) { DrawPage(p, page, dpi); });
}

bool WriteTimeDepthPicture(TGeoObject& obj, const std::string& pngFile, int width, int height) {
    const std::vector<TTimeDepthSource> sources = TimeDepthSourcesOf(obj);
    if (sources.empty()) return false;
    TTimeDepthChart chart;
    chart.Title = obj.Caption();
    chart.Add(ReadTimeDepth(sources));
    chart.SetOwnHoles(sources.size());
    // A plan that no longer reads is left out of a report's picture.
    if (dynamic_cast<THole*>(&obj)) LoadRememberedPlan(chart, sources[0].Path);
    if (chart.Empty()) return false;
    EnsurePaperApplication();
    const double dpi = 150;
    // A zero or negative size would make a null image, which cannot be painted on.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    // QImage wants whole dots per metre: 150 / 0.0254 = 5905.5, cut to 5905.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        double mm = dpi / kMmPerInch;
        QRectF page = QRectF(QPointF(0, 0), QSizeF(image.size())).adjusted(2 * mm, 1 * mm, -2 * mm, -2 * mm);
        QRectF body = DrawPageHead(p, page, dpi, 9, 8, WhatItShows(chart));
        TTimeDepthPainter painter(chart);
        painter.Draw(p, painter.Geometry(body, dpi), chart.FullView());
    }
    // QImage reports a failed save only by its result, so it is turned into an exception here.
    if (!image.save(ToQ(pngFile), "PNG")) throw Exception(FormatText(_("Файл \"%s\" не записан."), pngFile));
    return true;
}
