/*
 * Splits an index range into A4 pages, draws the head text and the chart of each, and saves or
 * prints them. The constructor works out the page ranges once, from the scale and the height the
 * body has on paper, and the other methods index into that list. Write and Paint hand DrawPage
 * over as a callback to WritePaper and PaintPaper, which know nothing of charts and deal with
 * devices, file names and page breaks. In a process that may have no Qt application,
 * EnsurePaperApplication has to run before the drawing.
 */
#include "PlotPaper.h"

#include "DateForms.h"
#include "FileIO.h"
#include "Translate.h"
#include "misc.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <iostream>

namespace {

// BodyHeightMm subtracts this height and DrawPage draws the head with it; the chosen scale holds
// on paper only while both use the same value.
constexpr double kPageHeadMm = 16;

QPageSize A4() { return QPageSize(QPageSize::A4); }

}  // namespace

TPlotPaper::TPlotPaper(const TPlotData& data, const TPlotLayout& layout, TPaperOptions options)
    : FData(data), FLayout(layout), FOptions(options), FPainter(data, layout) {
    // Done in the body because BodyHeightMm reads FOptions and FPainter, which must be built
    // first. The data and the layout are kept by reference, here and in FPainter, so they have to
    // outlive this object.
    double perPage = UnitsPerPage(FOptions.Scale, BodyHeightMm(), FOptions.Range.From, FOptions.Range.To);
    FPages = PageRanges(FOptions.Range.From, FOptions.Range.To, perPage);
}

QPageLayout TPlotPaper::PageLayout() const {
    return QPageLayout(A4(), FOptions.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(kPaperMarginMm, kPaperMarginMm, kPaperMarginMm, kPaperMarginMm),
                       QPageLayout::Millimeter);
}

double TPlotPaper::BodyHeightMm() const {
    // On portrait A4 this is 297 - 20 = 277 mm; the head leaves 261, and chart headers of 72
    // points would take 25.4 more, for a body of 235.6 mm.
    double page = PageLayout().paintRect(QPageLayout::Millimeter).height();
    return page - kPageHeadMm - FPainter.HeaderHeightPt() * kMmPerInch / 72;
}

std::string TPlotPaper::HeaderText(size_t page) const {
    // The page number is not checked: it must be below FPages.size().
    auto [from, to] = FPages[page];
    bool time = FOptions.Range.Index == TPlotIndex::Time;
    std::string what;
    if (!FData.Area.empty()) what += FData.Area + "   ";
    what += FData.Hole;
    if (!FData.Run.empty()) what += "   " + FData.Run;
    std::string range =
        time ? ShownDateTime(from) + " - " + ShownDateTime(to)
             : FormatText(_("%s - %s м"), NumberText(from).toStdString(), NumberText(to).toStdString());
    std::string span = FormatText(_("Записи: %s - %s, глубина %s - %s м"), ShownDateTime(FData.StartTime()),
                                  ShownDateTime(FData.StopTime()), NumberText(FData.MinDepth()).toStdString(),
                                  NumberText(FData.MaxDepth()).toStdString());
    std::string scale =
        FOptions.Scale.Kind == TPageScale::Fit ? _("весь интервал на странице")
        : FOptions.Scale.Kind == TPageScale::HoursPerPage
            ? FormatText(_("%s ч на страницу"), NumberText(FOptions.Scale.Value).toStdString())
            : FOptions.Scale.Text();
    std::string templ = FLayout.Name.empty() ? _("по умолчанию") : FLayout.Name;
    return what + "\n" + range + "   " + span + "\n" +
           FormatText(_("Шаблон: %s   Масштаб: %s   Страница %s из %s"), templ, scale,
                      std::to_string(page + 1), std::to_string(FPages.size()));
}

QRectF DrawPageHead(QPainter& p, QRectF pageRect, double dpi, double headMm, double sizePt,
                    const std::string& text) {
    // At 300 dpi a head of 16 mm takes 16 * 300 / 25.4, about 189 device units.
    QRectF head(pageRect.left(), pageRect.top(), pageRect.width(), headMm * dpi / kMmPerInch);
    p.fillRect(pageRect, Qt::white);
    p.setFont(ChartFont(dpi / 72, sizePt));
    p.setPen(Qt::black);
    p.drawText(head, Qt::AlignLeft | Qt::AlignTop, ToQ(text));
    return QRectF(pageRect.left(), head.bottom(), pageRect.width(), pageRect.height() - head.height());
}

void TPlotPaper::DrawPage(QPainter& p, QRectF pageRect, double dpi, size_t page) const {
    QRectF chart = DrawPageHead(p, pageRect, dpi, kPageHeadMm, 7.5, HeaderText(page));
    TPlotGeometry g = FPainter.Geometry(chart, dpi);
    // The copy keeps the kind of index; only its ends are narrowed to this page.
    TPlotView view = FOptions.Range;
    view.From = FPages[page].first;
    view.To = FPages[page].second;
    FPainter.Draw(p, g, view);
}

void TPlotPaper::Paint(QPagedPaintDevice& device) const {
    PaintPaper(device, PageLayout(), FPages.size(),
               [this](QPainter& p, QRectF page, double dpi, size_t i) { DrawPage(p, page, dpi, i); });
}

void PaintPaper(QPagedPaintDevice& device, const QPageLayout& layout, size_t pages, const TDrawPage& draw) {
    // The layout is set before the painter begins, as the width and height read below depend on
    // it.
    device.setPageLayout(layout);
    QPainter p(&device);
    double dpi = device.logicalDpiY();
    QRectF rect(QPointF(0, 0), QSizeF(device.width(), device.height()));
    for (size_t i = 0; i < pages; ++i) {
        // The device starts on its first page, so the break comes before each later page; a break
        // after each would end with a blank one.
        if (i > 0) device.newPage();
        draw(p, rect, dpi, i);
    }
}

std::string PageFileName(const std::string& file, size_t page) {
    // For "chart.svg", page 0 keeps the name and page 1 gives "chart-2.svg".
    if (page == 0) return file;
    std::string ext = ExtractFileExt(file);
    return ChangeFileExt(file, "") + "-" + std::to_string(page + 1) + ext;
}

std::vector<std::string> TPlotPaper::Write(const std::string& file) const {
    return WritePaper(file, PageLayout(), FPages.size(), FData.Hole + " " + FData.Run, FOptions.Dpi,
                      FOptions.ImageDpi,
                      [this](QPainter& p, QRectF page, double dpi, size_t i) { DrawPage(p, page, dpi, i); });
}

std::vector<std::string> WritePaper(const std::string& file, const QPageLayout& layout, size_t pages,
                                    const std::string& title, int dpi, int imageDpi, const TDrawPage& draw) {
    // In lower case, so that ".PDF" is taken as ".pdf". An extension other than .pdf and .svg ends
    // in the PNG branch.
    std::string ext = LowerCase(ExtractFileExt(file));
    std::vector<std::string> files;
    auto cannot = [&](const std::string& name) {
        return Exception(FormatText(_("Файл \"%s\" не записан."), name));
    };
    if (ext == ".pdf") {
        {
            // The braces around the writer destroy it, which completes the file, before the file's
            // existence and size are checked.
            QPdfWriter pdf(ToQ(file));
            pdf.setResolution(dpi);
            pdf.setCreator("Quendel");
            pdf.setTitle(ToQ(title));
            PaintPaper(pdf, layout, pages, draw);
        }
        if (!QFile::exists(ToQ(file)) || QFile(ToQ(file)).size() == 0) throw cannot(file);
        return {file};
    }
    for (size_t i = 0; i < pages; ++i) {
        std::string name = PageFileName(file, i);
        if (ext == ".svg") {
            int svgDpi = 96;
            // The picture covers the whole sheet, so the drawing gets the paint rectangle, already
            // shifted by the margins, and not one that starts at 0, 0.
            QRect full = layout.fullRectPixels(svgDpi);
            QSvgGenerator svg;
            svg.setFileName(ToQ(name));
            svg.setResolution(svgDpi);
            svg.setSize(full.size());
            svg.setViewBox(full);
            svg.setTitle(ToQ(title));
            QPainter p;
            if (!p.begin(&svg)) throw cannot(name);
            draw(p, layout.paintRectPixels(svgDpi), svgDpi, i);
            p.end();
        } else {
            QRect full = layout.fullRectPixels(imageDpi);
            QImage image(full.size(), QImage::Format_RGB32);
            // PNG stores its resolution per metre: 150 dpi becomes 5905 after truncation.
            image.setDotsPerMeterX(int(imageDpi / 0.0254));
            image.setDotsPerMeterY(int(imageDpi / 0.0254));
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, layout.paintRectPixels(imageDpi), imageDpi, i);
            // The painter has to let go of the image before it is saved.
            p.end();
            if (!image.save(ToQ(name), "PNG")) throw cannot(name);
        }
        if (!QFile::exists(ToQ(name))) throw cannot(name);
        files.push_back(name);
    }
    return files;
}

void EnsurePaperApplication() {
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Exception(
                _("Рисунок диаграммы нельзя нарисовать в программе без графического приложения."));
        return;
    }
    // Qt chooses its platform while the application is constructed, so the variable must be set
    // earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime directory) are no concern of a script.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "qdtool: " << msg.toStdString() << "\n";
    });
    // Qt refers to argc and argv as long as the application lives, hence the static storage; the
    // application itself is never deleted.
    static int argc = 1;
    static char name[] = "quendel";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}
