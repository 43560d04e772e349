#include "TStdIOOutputThread.h"

#include "StartDetached.h"
#include "platform/Pipes.h"

#include <vector>

namespace console {

TStdIOOutputThread::TStdIOOutputThread(std::shared_ptr<TStdIOChannel> channel, TStdIOSide side, std::shared_ptr<TStdIOLink> link)
    : FChannel(std::move(channel)), FSide(side), FLink(std::move(link))
{
}

void TStdIOOutputThread::Resume(std::unique_ptr<TStdIOOutputThread> thread)
{
    StartDetached([thread = std::shared_ptr<TStdIOOutputThread>(std::move(thread))] { thread->Execute(); });
}

void TStdIOOutputThread::Execute()
{
    // As much as a pipe holds by default: a child that writes fast is taken in a few large
    // reads, each one hand-over, where small reads would cost two thread switches for every
    // kilobyte, and on a busy machine every switch waits for a processor. A child that
    // writes a line at a time is still handed each line as it comes.
    std::vector<char> buffer(ReadSize);
    platform::DWORD bytesRead = 0;
    bool delivering = true;
    for (;;) {
        // Holding is raised before the bytes leave the pipe, so the window thread, looking at
        // the pipe and then at Holding, never misses bytes that are on their way to it.
        if (!platform::WaitForPipeData(FChannel->Handle.Get())) {
            FChannel->ReaderDone.store(true, std::memory_order_release);
            return;
        }
        FChannel->Holding.store(true);
        if (!platform::ReadFile(FChannel->Handle.Get(), buffer.data(), ReadSize, bytesRead) || bytesRead == 0) {
            FChannel->Holding.store(false);
            FChannel->ReaderDone.store(true, std::memory_order_release);
            return;
        }
        if (!delivering) {
            FChannel->Holding.store(false);
            continue; // drain only
        }
        FChannel->Stream.append(buffer.data(), bytesRead);
        FChannel->Received.fetch_add(bytesRead);
        try {
            // The window thread ends delivery for a run that a later run has replaced.
            delivering = FLink->HandOver(*FChannel, FSide) && FChannel->Delivering.load();
        } catch (...) {
            delivering = false; // a handler raised: this run's delivery on this side ends
        }
        if (!delivering) {
            FChannel->Delivering.store(false);
            FChannel->Holding.store(false);
        }
    }
}

} // namespace console
