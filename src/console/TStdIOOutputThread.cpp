#include "TStdIOOutputThread.h"

#include "StartDetached.h"
#include "platform/Pipes.h"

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
    char buffer[1024];
    platform::DWORD bytesRead = 0;
    bool delivering = true;
    for (;;) {
        if (!platform::ReadFile(FChannel->Handle.Get(), buffer, sizeof buffer, bytesRead) || bytesRead == 0) {
            FChannel->ReaderDone.store(true, std::memory_order_release);
            return;
        }
        if (!delivering)
            continue; // drain only
        FChannel->Stream.append(buffer, bytesRead);
        try {
            delivering = FLink->HandOver(*FChannel, FSide);
        } catch (...) {
            delivering = false; // a handler raised: this run's delivery on this side ends
        }
    }
}

} // namespace console
