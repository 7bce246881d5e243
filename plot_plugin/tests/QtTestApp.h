// One QApplication for every window test (offscreen through CTest), and a
// helper that answers the modal box or dialog a window asks while a test waits.
#pragma once

#include <QApplication>

#include <functional>

namespace qtest {

void EnsureApp();
// Until a modal widget appears, checks every 10 ms; then hands it to `act`.
void OnNextModal(std::function<void(QWidget*)> act);

}  // namespace qtest
