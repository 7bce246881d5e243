/*
 * Turns quit signals into an ordinary closing of the windows, passing them over a socket pair
 * because a handler may call only async-signal-safe functions.
 */
#include "QuitSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

// The handler only writes a byte; the event loop reads it and does the work.
int gSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(gSignalPipe[0], &byte, 1);
    errno = saved;
}

}  // namespace

void CloseWindowsOnQuitSignals() {
    if (gSignalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[16];
        // One read takes up to 16 waiting bytes, so three quick signals can end in a single
        // closing.
        [[maybe_unused]] ssize_t n = read(gSignalPipe[1], bytes, sizeof bytes);
        QApplication::closeAllWindows();
    });
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}
