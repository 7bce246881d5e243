#include "ReadOutPane.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

TReadOutPane::TReadOutPane(int maxLines, QWidget* parent) : QScrollArea(parent) {
    setObjectName("ReadOutPane");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FLabel = new QLabel;
    FLabel->setObjectName("ReadOut");
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setWordWrap(true);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FLabel->setContentsMargins(4, 0, 4, 2);
    setWidget(FLabel);
    // Measures texts as the label lays them out, without showing them.
    FProbe = new QLabel(this);
    FProbe->hide();
    FProbe->setTextFormat(Qt::RichText);
    FProbe->setWordWrap(true);
    FProbe->setContentsMargins(FLabel->contentsMargins());
    QStringList lines;
    for (int i = 0; i < std::max(1, maxLines); ++i) lines << "0";
    FMost = HeightFor(lines.join("<br>"), 1000);
    // One line from the start, as the shortest read-out takes.
    FShown = HeightFor("0", 1000);
    setFixedHeight(FShown);
}

int TReadOutPane::HeightFor(const QString& text, int width) const {
    if (text.isEmpty()) return 0;
    FProbe->setFont(FLabel->font());
    FProbe->setText(text);
    return FProbe->heightForWidth(std::max(1, width));
}

void TReadOutPane::SetText(const QString& text, const QString& sample) {
    FLabel->setText(text);
    FSample = sample;
    Fit();
}

void TReadOutPane::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    Fit();
}

void TReadOutPane::Fit() {
    if (FShown >= FMost) return;
    const int width = viewport()->width();
    int needed = HeightFor(FLabel->text(), width);
    if (FSample != FFittedSample || width != FFittedWidth) {
        needed = std::max(needed, HeightFor(FSample, width));
        FFittedSample = FSample;
        FFittedWidth = width;
    }
    needed = std::min(needed, FMost);
    if (needed <= FShown) return;
    FShown = needed;
    setFixedHeight(FShown);
}

QString ReadOutEntry(const QString& text, const QString& color) {
    // Blanks keep to the line by the style; a slash or a hyphen by a word
    // joiner after it, which the style does not cover.
    QString kept = text.toHtmlEscaped();
    kept.replace('/', QString("/") + QChar(0x2060)).replace('-', QString("-") + QChar(0x2060));
    return QString("<span style=\"%1white-space:nowrap\">%2</span>")
        .arg(color.isEmpty() ? QString() : "color:" + color + "; ", kept);
}

QString ReadOutJoined(const QStringList& entries) { return entries.join("&nbsp;&nbsp; "); }
