#include "TStdIOLink.h"

namespace console {

bool TStdIOLink::HandOver(TStdIOChannel& channel, TStdIOSide side)
{
    TRequest request(channel, side);
    {
        std::lock_guard lock(FLock); // also orders the bytes just appended before DeliverLines reads them
        if (!FAttached)
            return false;
        FPending.push_back(&request);
        // One wake-up for a queue that was empty: the window thread takes every waiting
        // request once woken, so a request queued behind another needs none of its own.
        if (FPending.size() == 1)
            FWake.SetEvent();
    }
    request.Done.Wait();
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
    request->Done.Set(); // the request may be gone from here on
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
        request->Done.Set();
}

} // namespace console
