/*
 * Creates the test application on demand and polls for a modal widget to act on once.
 */
#include "QtTestApp.h"

#include <QTimer>

namespace qtest {

void EnsureApp() {
    if (QApplication::instance()) return;
    // Static because QApplication refers to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "qd_plot_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(QApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Stopped before `act`, whose own event loop could otherwise fire it again.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

}  // namespace qtest
