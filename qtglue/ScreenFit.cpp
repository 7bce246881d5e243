/*
 * Clamps a window's inner rectangle so that it and its frame fit the screen's available area.
 * FitToScreen picks the screen by the window's centre, lowers the minimum size, then applies what
 * FitRect returns.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect FitRect(QRect r, const QRect& area, const QMargins& frame) {
    const QRect inner = area.marginsRemoved(frame);
    // Shrinking first lets both edges fit: in an 800-wide area at 0 without a frame, x 700 and
    // width 1000 become width 800, then x 0.
    r.setWidth(std::min(r.width(), inner.width()));
    r.setHeight(std::min(r.height(), inner.height()));
    if (r.right() > inner.right()) r.moveRight(inner.right());
    if (r.bottom() > inner.bottom()) r.moveBottom(inner.bottom());
    if (r.left() < inner.left()) r.moveLeft(inner.left());
    if (r.top() < inner.top()) r.moveTop(inner.top());
    return r;
}

QScreen* ScreenOf(const QRect& r) {
    QScreen* screen = QGuiApplication::screenAt(r.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void FitToScreen(QWidget* window) {
    QScreen* screen = ScreenOf(window->geometry());
    if (!screen) return;
    QMargins frame;
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible())
        frame = handle->frameMargins();
    const QRect area = screen->availableGeometry().marginsRemoved(frame);
    const QSize least = window->minimumSize();
    // Lowered before setGeometry, which would otherwise hold the window at its old minimum.
    window->setMinimumSize(std::min(least.width(), area.width()), std::min(least.height(), area.height()));
    const QRect fitted = FitRect(window->geometry(), screen->availableGeometry(), frame);
    if (fitted != window->geometry()) window->setGeometry(fitted);
}
