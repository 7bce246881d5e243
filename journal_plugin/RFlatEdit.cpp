/*
 * Painting works inward by fixed insets: the border takes three one-pixel rings, the button the
 * right end of what is inside them, and the icon and text the rest. The enter, leave and focus
 * handlers let QComboBox act first, then update FMouseInControl where needed and ask for a
 * repaint. DrawButton and DrawBorder read the outcome through Hot() to choose flat or sunken
 * edges.
 */
#include "RFlatEdit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// Width of the drop-down button inside the border.
constexpr int kButtonWidth = 15;

// With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height, hence
// the shrinking: a 10 by 10 r is outlined on its own pixels 0 to 9.
void Frame(QPainter& p, const QRect& r, const QColor& c) {
    p.setPen(c);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Lines along the top and left (tl) and along the bottom and right (br) edges of r.
void Edge(QPainter& p, const QRect& r, const QColor* tl, const QColor* br) {
    if (tl) {
        p.setPen(*tl);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
    }
    // Drawn second, so the top right and bottom left corners take the br colour when both are
    // given.
    if (br) {
        p.setPen(*br);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

TRFlatComboBox::TRFlatComboBox(QWidget* parent) : QComboBox(parent) {
    setFrame(false);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(25);
    AdjustHeight();
}

// The 6 pixels are the three border rings above and below, so the inside is as tall as the font: a
// height of 16 gives 22.
void TRFlatComboBox::AdjustHeight() { setFixedHeight(fontMetrics().height() + 6); }

void TRFlatComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) AdjustHeight();
    if (event->type() == QEvent::EnabledChange) update();
}

void TRFlatComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    if (!hasFocus()) {
        FMouseInControl = true;
        update();
    }
}

void TRFlatComboBox::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    // While the control has focus the flag may stay set after the mouse has left; focusOutEvent
    // clears it.
    if (!hasFocus()) {
        FMouseInControl = false;
        update();
    }
}

void TRFlatComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    update();
}

void TRFlatComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    FMouseInControl = false;
    update();
}

void TRFlatComboBox::DrawButton(QPainter& p, const QRect& r) const {
    const QPalette& pal = palette();
    p.fillRect(r, pal.color(QPalette::Button));
    QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    Edge(p, r, Hot() ? &light : nullptr, Hot() ? &dark : nullptr);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = r.adjusted(3, 0, -3, 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void TRFlatComboBox::DrawBorder(QPainter& p) const {
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor window = pal.color(QPalette::Base);
    QRect r = rect();
    if (Hot()) {
        QColor shadow = pal.color(QPalette::Dark), highlight = pal.color(QPalette::Light);
        QColor light = pal.color(QPalette::Midlight);
        Edge(p, r, &shadow, &highlight);  // sunken outer edge
        Edge(p, r.adjusted(1, 1, -1, -1), &face, &light);  // face strips, sunken inner edge
    } else {
        Frame(p, r, face);
        Frame(p, r.adjusted(1, 1, -1, -1), face);
    }
    // The third ring is the same hot or not, which makes the border three pixels thick in both
    // states, matching the inset in paintEvent.
    Frame(p, r.adjusted(2, 2, -2, -2), window);
}

void TRFlatComboBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    QRect inner = rect().adjusted(3, 3, -3, -3);
    p.fillRect(rect(), pal.color(isEnabled() ? QPalette::Base : QPalette::Button));

    // QRect::right() is the last pixel inside, hence the + 1: in a widget 100 wide, inner spans 3
    // to 96 and the button 82 to 96. The text then gets 3 to 80, one column short of the button.
    QRect button(inner.right() - kButtonWidth + 1, inner.top(), kButtonWidth, inner.height());
    DrawButton(p, button);

    QRect text(inner.left(), inner.top(), button.left() - inner.left() - 1, inner.height());
    // While the list is open the text is painted without the highlight, even with focus.
    if (hasFocus() && !view()->isVisible()) {
        p.fillRect(text, pal.color(QPalette::Highlight));
        p.setPen(pal.color(QPalette::HighlightedText));
    } else {
        p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    }
    QRect textArea = text.adjusted(2, 0, -1, 0);
    QIcon icon = itemIcon(currentIndex());
    if (!icon.isNull()) {
        QSize size = iconSize().boundedTo(textArea.size());
        icon.paint(&p, QRect(textArea.topLeft() + QPoint(0, (textArea.height() - size.height()) / 2), size));
        textArea.setLeft(textArea.left() + size.width() + 3);
    }
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width()));
    // The border comes last because the background fill covered the whole widget, the rings
    // included.
    DrawBorder(p);
}
