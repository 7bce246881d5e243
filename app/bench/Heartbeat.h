// The event loop's pulse in the window benchmarks: a 10 ms timer whose longest
// gap between two ticks is the longest time the window's thread did not get
// to its events (painting, keys), the stall a user feels.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class THeartbeat {
public:
    THeartbeat() {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Beat(); });
    }
    void Start() {
        FLongest = 0;
        FBeat.start();
        FTimer.start();
    }
    // The longest stall in milliseconds since Start, the one going on included.
    double Stop() {
        Beat();
        FTimer.stop();
        return FLongest;
    }

private:
    void Beat() {
        FLongest = std::max(FLongest, double(FBeat.nsecsElapsed()) / 1e6);
        FBeat.restart();
    }

    QTimer FTimer;
    QElapsedTimer FBeat;
    double FLongest = 0;
};
