// One QApplication for every test of a program (offscreen through CTest), and
// answers to the message boxes a window asks while a test waits.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

namespace qtest {

// Creates the application once; call before any widget is made.
void EnsureApp();

// Until a modal widget appears, checks every 10 ms; then hands it to `act`.
// For message boxes and modal windows a test opens and closes from outside.
void OnNextModal(std::function<void(QWidget*)> act);

// Answers the next message box with `button`, remembering its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr);
// Answers the next message boxes, one after the other, remembering their texts.
void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, QStringList* texts = nullptr);
// Stops waiting for boxes that did not come (a test that expected fewer boxes
// than it was ready for), so that no answer reaches a later test.
void DropPendingAnswers();

}  // namespace qtest
