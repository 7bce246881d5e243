// The colours of the windows: the desktop theme's palette stands for the
// system colours, two fixed colours mark areas and holes.
#pragma once

#include <QColor>
#include <QPalette>

namespace colors {

// Title bars of the panes: the highlight softened towards the window colour.
QColor InactiveCaption(const QPalette& p);
// The focused tree row and the reports list's text.
inline QColor ActiveCaption(const QPalette& p) { return p.color(QPalette::Active, QPalette::Highlight); }
inline QColor CaptionText(const QPalette& p) { return p.color(QPalette::Active, QPalette::HighlightedText); }
inline QColor ButtonFace(const QPalette& p) { return p.color(QPalette::Active, QPalette::Button); }
inline QColor WindowText(const QPalette& p) { return p.color(QPalette::Active, QPalette::WindowText); }

// Area rows: light cyan; hole rows: money green.
inline QColor Area() { return QColor(204, 255, 255); }
inline QColor Hole() { return QColor(192, 220, 192); }

}  // namespace colors
