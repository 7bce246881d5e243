// The colours of the windows: the desktop theme's palette stands for the
// system colours, two fixed colours mark areas and holes.
#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QStyleOptionViewItem;

namespace colors {

// Title bars of the panes: the highlight softened towards the window colour.
QColor InactiveCaption(const QPalette& p);
// The focused tree row and the reports list's text.
inline QColor ActiveCaption(const QPalette& p) { return p.color(QPalette::Active, QPalette::Highlight); }
inline QColor CaptionText(const QPalette& p) { return p.color(QPalette::Active, QPalette::HighlightedText); }
inline QColor ButtonFace(const QPalette& p) { return p.color(QPalette::Active, QPalette::Button); }
inline QColor WindowText(const QPalette& p) { return p.color(QPalette::Active, QPalette::WindowText); }

// The contrast ratio of two colours after WCAG 2 (1 to 21): their relative
// luminances, each plus 0.05, the lighter over the darker.
double ContrastRatio(const QColor& a, const QColor& b);
// Computed (read-only) values in the inspector: the text colour faded
// towards the base as far as a contrast of 7:1 with the base allows, so
// that they look read-only and still read (#595959 on white).
QColor ReadOnlyText(const QPalette& p);

// The keyboard focus on an item of a list or tree: a dotted frame in the
// colour of the item's text (selected or not), drawn by the program's own
// delegates whatever the style.
void DrawFocusFrame(QPainter* painter, const QStyleOptionViewItem& option);

// Area rows: light cyan; hole rows: money green.
inline QColor Area() { return QColor(204, 255, 255); }
inline QColor Hole() { return QColor(192, 220, 192); }

}  // namespace colors
