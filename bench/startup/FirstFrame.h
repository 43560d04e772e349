#pragma once
// What both start-up programs of the benchmark report, measured the same way: the time from
// main to the first frame of the window on screen, and the memory resident once it is there.
// The frame counts as shown when the window's first paint has been handed to the screen:
// the paint and its flush are one step of the event loop, so the next step comes after both.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <string>

namespace startupbench {

inline long long MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Prints "main_ns frame_ns rss_kib" (monotonic clock) once the window's first frame is on
// screen and the events that came with it have been handled, then ends the event loop.
class TFirstFrame : public QObject {
public:
    TFirstFrame(QWidget* window, long long mainNs) : FWindow(window), FMainNs(mainNs)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FSeen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == FWindow) {
            FSeen = true;
            QTimer::singleShot(0, this, [this] {
                const long long frameNs = MonotonicNs();
                // Settled: what start-up left to do once the frame is up.
                QTimer::singleShot(100, this, [this, frameNs] {
                    std::printf("%lld %lld %ld\n", FMainNs, frameNs, bench::ResidentKiB());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        return false;
    }

private:
    QWidget* FWindow;
    long long FMainNs;
    bool FSeen = false;
};

} // namespace startupbench
