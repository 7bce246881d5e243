/*
 * The filter watches both the picker and its text field: key presses are acted on at the picker,
 * left-button releases at the field. FTypedIn links one key to the next: a digit records its
 * section, and the following key compares that with the current section to learn whether the
 * picker advanced. A click in the field or a loss of focus clears it.
 */
#include "PartTyping.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

void TPartTyping::Install(QDateTimeEdit* edit) { new TPartTyping(edit); }

TPartTyping::TPartTyping(QDateTimeEdit* edit) : QObject(edit), FEdit(edit) {
    edit->installEventFilter(this);
    if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(this);
}

void TPartTyping::SelectPartAtCursor() {
    auto* line = FEdit->findChild<QLineEdit*>();
    if (line && !line->hasSelectedText() && FEdit->currentSection() != QDateTimeEdit::NoSection)
        FEdit->setSelectedSection(FEdit->currentSection());
}

void TPartTyping::OpenCalendar() {
    // The calendar pop-up Qt opens on a click on the arrow, placed below the
    // picker and kept on its screen.
    QWidget* popup = FEdit->calendarWidget()->window();
    popup->adjustSize();
    QRect area = FEdit->screen()->availableGeometry();
    QPoint at = FEdit->mapToGlobal(QPoint(0, FEdit->height()));
    if (at.y() + popup->height() > area.bottom())
        at.setY(FEdit->mapToGlobal(QPoint(0, 0)).y() - popup->height());
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // forbids: a 900-pixel popup on an 800-pixel screen starting at 0 gets 0 and 0.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    at.setY(std::max(at.y(), area.top()));
    popup->move(at);
    popup->show();
}

bool TPartTyping::KeyPress(const QKeyEvent& key) {
    const bool dropDown =
        key.key() == Qt::Key_F4 || (key.key() == Qt::Key_Down && (key.modifiers() & Qt::AltModifier));
    if (dropDown && FEdit->calendarPopup()) {
        OpenCalendar();
        return true;
    }
    const bool forwardTab = key.key() == Qt::Key_Tab && !(key.modifiers() & ~Qt::KeypadModifier);
    // Tab right after the picker moved on to the next part by itself.
    const bool movedOn = FTypedIn != QDateTimeEdit::NoSection && FEdit->currentSection() != FTypedIn;
    // Cleared after movedOn is read, so only one Tab is swallowed and a second one goes through.
    FTypedIn = QDateTimeEdit::NoSection;
    if (forwardTab && movedOn) return true;
    // The filter runs before the picker handles the key, so this is still the section receiving
    // the digit: the 7 of "07" records the hours even if the picker then moves to the minutes.
    if (!key.text().isEmpty() && key.text().at(0).isDigit()) FTypedIn = FEdit->currentSection();
    return false;
}

bool TPartTyping::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: return watched == FEdit && KeyPress(static_cast<const QKeyEvent&>(*event));
    case QEvent::FocusOut: FTypedIn = QDateTimeEdit::NoSection; break;
    case QEvent::MouseButtonRelease:
        // After the text field has placed its cursor (and maybe dropped a
        // selection the click landed in).
        if (watched != FEdit && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FTypedIn = QDateTimeEdit::NoSection;
            QMetaObject::invokeMethod(
                this, [this] { SelectPartAtCursor(); }, Qt::QueuedConnection);
        }
        break;
    default: break;
    }
    return false;
}
