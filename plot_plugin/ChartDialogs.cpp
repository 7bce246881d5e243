#include "ChartDialogs.h"

#include "QtText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

void ExportAsked(QWidget* parent, const std::function<std::vector<std::string>(const std::string&)>& write) {
    QString file = QFileDialog::getSaveFileName(parent, Tr("Экспорт диаграммы"), QString(),
                                                "PDF (*.pdf);;SVG (*.svg);;PNG (*.png)");
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += ".pdf";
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
