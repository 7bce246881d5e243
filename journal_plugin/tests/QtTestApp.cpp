/*
 * Answers modal windows from timers, since a modal exec() holds up the test but keeps an event
 * loop running in which timers still fire. A test starts the answer first and opens the box
 * second. The timers share one parent, and through it the ones still waiting are found and
 * deleted.
 */
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>

namespace qtest {

namespace {

// The parent of every timer waiting for a box.
QObject& Waiting() {
    static QObject* parent = new QObject;
    return *parent;
}

}  // namespace

void EnsureApp() {
    if (QApplication::instance()) return;
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "qd_ops_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(&Waiting());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Stopped before `act`, which may run an event loop where a live timer would fire again.
        // deleteLater, because this lambda belongs to the timer.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
    OnNextModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "expected a message box, got " << modal->objectName().toStdString();
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons, QStringList* texts) {
    auto* timer = new QTimer(&Waiting());
    timer->setInterval(10);
    auto next = std::make_shared<size_t>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, buttons, texts, next] {
        // A box that was answered hides at once, so a visible one is new.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (texts) texts->append(box->text());
        QAbstractButton* b = box->button(buttons[*next]);
        EXPECT_NE(b, nullptr) << "no such button in: " << box->text().toStdString();
        // Counted before the click, because the click can run code that opens the next box.
        if (++*next == buttons.size()) {
            timer->stop();
            timer->deleteLater();
        }
        if (b) b->click();
    });
    timer->start();
}

void DropPendingAnswers() {
    for (QTimer* timer : Waiting().findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) delete timer;
}

}  // namespace qtest
