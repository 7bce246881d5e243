/*
 * Derives window colours from a given palette and draws the focus frame, keeping no state between
 * calls. The palette's Active group is read throughout, so the colours do not change when a window
 * loses focus. ReadOnlyText tries successive results of Mix and measures each with ContrastRatio,
 * which rests on Luminance.
 */
#include "Colors.h"

#include <QPainter>
#include <QPen>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

namespace colors {

QColor InactiveCaption(const QPalette& p) {
    QColor h = p.color(QPalette::Active, QPalette::Highlight);
    QColor w = p.color(QPalette::Active, QPalette::Window);
    // Two parts highlight to three parts window, in whole numbers: 0 and 255 give 765 / 5 = 153.
    auto mix = [](int a, int b) { return (a * 2 + b * 3) / 5; };
    return QColor(mix(h.red(), w.red()), mix(h.green(), w.green()), mix(h.blue(), w.blue()));
}

namespace {

// Undoes the sRGB curve for each channel before weighting. The weights add up to 1, so black gives
// 0 and white 1.
double Luminance(const QColor& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double t) {
    auto at = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadOnlyText(const QPalette& p) {
    constexpr double kReadable = 7.0;  // WCAG's enhanced level; 4.5 is the least
    const QColor text = p.color(QPalette::Active, QPalette::Text);
    const QColor base = p.color(QPalette::Active, QPalette::Base);
    // The faintest mix of the text colour towards the base that still reads,
    // in steps of 1/64 of the way.
    QColor shown = text;
    // Stops at the first step below the limit. Black on white fails at step 23 (grey 92, about
    // 6.7:1), so step 22's grey 88 is returned. If the first step already fails, the text colour
    // comes back unchanged.
    for (int step = 1; step < 64; ++step) {
        QColor faded = Mix(text, base, step / 64.0);
        if (ContrastRatio(faded, base) < kReadable) break;
        shown = faded;
    }
    return shown;
}

void DrawFocusFrame(QPainter* painter, const QStyleOptionViewItem& option) {
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(
        QPen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text), 1,
             Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle's size, hence
    // one less each way to stay within the item.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace colors
