#include "TPaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace widgets {

TPaintPacer::TPaintPacer(QWidget* window) : QObject(window), FWindow(window)
{
    FHeld.setSingleShot(true);
    FHeld.setTimerType(Qt::PreciseTimer);
    connect(&FHeld, &QTimer::timeout, this, &TPaintPacer::Deliver);
    window->installEventFilter(this);
}

qint64 TPaintPacer::Interval() const
{
    const QScreen* screen = FWindow->screen();
    const qreal hertz = screen ? screen->refreshRate() : 0;
    return static_cast<qint64>(1e9 / (hertz >= 1 ? hertz : 60.0));
}

bool TPaintPacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FWindow || event->type() != QEvent::UpdateRequest || FDelivering)
        return false;
    if (FHeld.isActive())
        return true; // one is held already; it paints whatever has changed by then
    const qint64 left = FSincePaint.isValid() ? Interval() - FSincePaint.nsecsElapsed() : 0;
    if (left > 0) {
        // Swallowed: the window keeps what needs painting and asks for no more paints until
        // this request has been delivered.
        FHeld.start(static_cast<int>(std::ceil(left / 1e6)));
        return true;
    }
    FSincePaint.start();
    return false;
}

void TPaintPacer::Deliver()
{
    FSincePaint.start();
    QEvent request(QEvent::UpdateRequest);
    FDelivering = true;
    QCoreApplication::sendEvent(FWindow, &request);
    FDelivering = false;
}

} // namespace widgets
