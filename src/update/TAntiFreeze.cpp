/*
 * Runs the window thread's pending events from inside waits, but only on that thread and only
 * while Active.
 */
#include "TAntiFreeze.h"

#include <QCoreApplication>
#include <QThread>

namespace update {

bool TAntiFreeze::ShouldProcess() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return Active && app && app->thread() == QThread::currentThread();
}

void TAntiFreeze::Process()
{
    if (!ShouldProcess())
        return;
    ++FProcessCount;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace update
