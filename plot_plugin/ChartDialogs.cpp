/*
 * Runs the file, print and preview dialogs for a chart window and leaves the drawing or writing to
 * a callback. The dialogs are modal, so a callback runs before the function that took it returns.
 * Export alone keeps something between calls, the folder of the last chosen file.
 */
#include "ChartDialogs.h"

#include "BasePlugin.h"
#include "QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

void ExportAsked(QWidget* parent, const std::string& folder, const std::string& name,
                 const std::function<std::vector<std::string>(const std::string&)>& write) {
    // The folder of the last export while the program runs: several charts
    // go to one place.
    static QString last;
    // The reports directory is made by the first report: until then the
    // nearest folder above it that exists.
    QString dir = !last.isEmpty() ? last : ToQ(folder);
    // For "/a/b/c" with only "/a" present this climbs to "/a/b", then "/a". The path is cleaned
    // first because a trailing slash would make the parent equal the folder itself and end the
    // climb early; at the root that equality is the proper stop.
    while (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        const QString up = QFileInfo(QDir::cleanPath(dir)).absolutePath();
        if (up == QDir::cleanPath(dir)) break;
        dir = up;
    }
    const QString proposed = QDir(dir).filePath(ToQ(CleanReportName(name)) + ".pdf");
    QString file = QFileDialog::getSaveFileName(parent, Tr("Экспорт диаграммы"), proposed,
                                                "PDF (*.pdf);;SVG (*.svg);;PNG (*.png)");
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
    // Kept before writing, so even after a failed export the next dialog opens in this folder.
    last = QFileInfo(file).absolutePath();
    try {
        write(file.toStdString());
    } catch (const std::exception& e) {
        QMessageBox::warning(parent, Tr("Экспорт диаграммы"), ToQ(e.what()));
    }
}

void PrintAsked(QWidget* parent, const std::function<void(QPrinter&)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog");
    if (dialog.exec() == QDialog::Accepted) print(printer);
}

void PreviewAsked(QWidget* parent, const std::function<void(QPrinter&)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName("PreviewDialog");
    dialog.setWindowTitle(Tr("Просмотр печати"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&print](QPrinter* p) { print(*p); });
    dialog.exec();
}
