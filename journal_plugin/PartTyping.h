// Typing into the date and time pickers part by part (day, month, year; hours,
// minutes): a click selects the part under the cursor, so that the digits
// typed next replace it, and Tab goes to the next part before it leaves the
// picker. Qt's picker already moves on by itself when a part is complete
// ("07" in the hours); a Tab right after that stays on the part it moved to,
// so that "07 Tab 30" sets 07:30 as it reads. F4 and Alt+Down open a date
// picker's calendar, as they open a drop-down list.
#pragma once

#include <QDateTimeEdit>
#include <QObject>

class TPartTyping : public QObject {
public:
    // Watches `edit` and its text field; owned by `edit`.
    static void Install(QDateTimeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TPartTyping(QDateTimeEdit* edit);
    // The part under the cursor, selected, unless the user selected text.
    void SelectPartAtCursor();
    bool KeyPress(const QKeyEvent& key);
    // F4 or Alt+Down on a date picker: its calendar, as a click on its arrow.
    void OpenCalendar();

    QDateTimeEdit* FEdit;
    // The part a digit was typed into by the last key, until another key.
    QDateTimeEdit::Section FTypedIn = QDateTimeEdit::NoSection;
};
