#include "Colors.h"

namespace colors {

QColor InactiveCaption(const QPalette& p) {
    QColor h = p.color(QPalette::Active, QPalette::Highlight);
    QColor w = p.color(QPalette::Active, QPalette::Window);
    auto mix = [](int a, int b) { return (a * 2 + b * 3) / 5; };
    return QColor(mix(h.red(), w.red()), mix(h.green(), w.green()), mix(h.blue(), w.blue()));
}

}  // namespace colors
