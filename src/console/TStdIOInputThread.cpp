/*
 * Runs the input writer on its own thread, sharing the input channel and queue with the component.
 * Execute waits on the child's process handle and the queue event. It takes the queued lines under
 * the lock and writes them until the child ends or a control-Z arrives.
 */
#include "TStdIOInputThread.h"

#include "StartDetached.h"
#include "TStdIORedirect.h"

#include <array>

namespace console {

TStdIOInputThread::TStdIOInputThread(std::shared_ptr<TStdIOChannel> input, std::shared_ptr<TStdIOInputQueue> queue, platform::UniqueFd process)
    : FInput(std::move(input)), FQueue(std::move(queue)), FProcess(std::move(process))
{
}

void TStdIOInputThread::Resume(std::unique_ptr<TStdIOInputThread> thread)
{
    // The writer moves into a shared_ptr because std::function needs a copyable callable, and the
    // lambda owns it until the thread ends.
    StartDetached([thread = std::shared_ptr<TStdIOInputThread>(std::move(thread))] { thread->Execute(); });
}

void TStdIOInputThread::Execute()
{
    {
        std::lock_guard lock(FQueue->Lock);
        // A signal for lines already waiting lets the first wait return for them at once.
        if (!FQueue->Lines.empty())
            FQueue->Event.SetEvent();
    }
    const std::array<platform::TWaitObject, 2> objects{platform::TWaitObject{FProcess.Get(), false}, FQueue->Event.WaitObject()};
    for (;;) {
        if (platform::WaitForMultipleObjects(objects, platform::INFINITE) != platform::WAIT_OBJECT_0 + 1)
            return; // the child has ended, or the wait failed
        std::vector<std::string> lines;
        {
            std::lock_guard lock(FQueue->Lock);
            // Swapping empties the shared list at once, so AddInputLine can queue more while these
            // are written.
            lines.swap(FQueue->Lines);
        }
        // Written outside the lock: a write blocks while the child does not read.
        if (TStdIORedirect::WriteInputLines(FInput->Handle.Get(), lines)) {
            FInput->Handle.Reset();
            return;
        }
    }
}

} // namespace console
