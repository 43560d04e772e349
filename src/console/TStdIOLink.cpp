#include "TStdIOLink.h"

namespace console {

bool TStdIOLink::HandOver(TStdIOChannel& channel, TStdIOSide side)
{
    TRequest request(channel, side);
    {
        // The lock also orders the bytes just appended before DeliverLines reads them.
        std::lock_guard lock(FLock);
        if (!FAttached)
            return false;
        FPending.push_back(&request);
    }
    FWake.SetEvent();
    request.Done.acquire();
    if (request.Error)
        std::rethrow_exception(request.Error);
    return request.Delivered;
}

TStdIOLink::TRequest* TStdIOLink::TakeRequest()
{
    std::lock_guard lock(FLock);
    if (FPending.empty())
        return nullptr;
    TRequest* request = FPending.front();
    FPending.pop_front();
    return request;
}

void TStdIOLink::Complete(TRequest* request)
{
    request->Delivered = true;
    request->Done.release();
}

void TStdIOLink::Detach()
{
    std::deque<TRequest*> dropped;
    {
        std::lock_guard lock(FLock);
        FAttached = false;
        dropped.swap(FPending);
    }
    for (TRequest* request : dropped)
        request->Done.release();
}

} // namespace console
