// Windows kept on the screen they open on: at a large scale factor a screen
// may be smaller than a window's designed or stored size.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

// `r` (a window's inner rectangle) moved and shrunk into `area`, with
// `frame` around it (the window manager's frame, the same on each side when
// unknown): the size first, then the position.
QRect FitRect(QRect r, const QRect& area, const QMargins& frame = {});

// The screen a rectangle mostly lies on, else the primary screen.
QScreen* ScreenOf(const QRect& r);

// A top-level window moved and shrunk into the screen it would show on, its
// minimum size lowered where the screen is smaller still. Before the window
// was first shown its frame is taken as 0.
void FitToScreen(QWidget* window);
