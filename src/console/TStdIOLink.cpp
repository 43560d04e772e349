#include "TStdIOLink.h"

#include <thread>


namespace console {

namespace {

// How long a reader keeps its processor after handing over before it sleeps. A busy
// child's next hand-over follows within microseconds; sleeping and being woken for each
// would cost far more than the work itself.
constexpr std::chrono::microseconds HandOverSpin{50};

inline void Relax() { __builtin_ia32_pause(); }

template <class Ready>
bool SpinUntil(Ready ready, std::chrono::nanoseconds limit)
{
    // The other side usually answers within a few microseconds: spin quietly that long.
    // After that, give the processor away between looks, as two cores may be all there is
    // and the child (or the other side) may be waiting for one.
    constexpr std::chrono::microseconds Quiet{10};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0;; ++i) {
        if (ready())
            return true;
        if ((i & 63) == 63) {
            const auto spent = std::chrono::steady_clock::now() - start;
            if (spent >= limit)
                return false;
            if (spent >= Quiet)
                std::this_thread::yield();
        }
        Relax();
    }
}

} // namespace

bool TStdIOLink::HandOver(TStdIOChannel& channel, TStdIOSide side)
{
    TRequest request(channel, side);
    {
        // The lock also orders the bytes just appended before DeliverLines reads them.
        std::lock_guard lock(FLock);
        if (!FAttached)
            return false;
        FPending.push_back(&request);
        FPendingCount.store(FPending.size());
    }
    // A window thread that is looking for hand-overs right now sees this one without being
    // woken (see SpinForRequest for why none is lost).
    if (!FWindowSpinning.load())
        FWake.SetEvent();
    if (!SpinUntil([&] { return request.Done.try_acquire(); }, HandOverSpin))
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
    FPendingCount.store(FPending.size());
    return request;
}

bool TStdIOLink::SpinForRequest(std::chrono::nanoseconds limit)
{
    FWindowSpinning.store(true);
    const bool seen = SpinUntil([this] { return FPendingCount.load(std::memory_order_acquire) > 0; }, limit);
    FWindowSpinning.store(false);
    // A reader that saw us spinning did not wake us; its request is counted already, since
    // it counts before it looks (both sequentially consistent). So one last look suffices.
    return seen || FPendingCount.load() > 0;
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
        FPendingCount.store(0);
    }
    for (TRequest* request : dropped)
        request->Done.release();
}

} // namespace console
