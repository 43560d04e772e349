#pragma once
// How a reader hands its new bytes to the window thread and waits until they have been cut
// into lines there. The reader queues a request, wakes the window thread through an eventfd
// that the component watches with a QSocketNotifier, and sleeps until the window thread has
// run DeliverLines for it. Neither side spins: on a busy machine a spinning thread only
// takes the processor from the thread it waits for. Once the component has gone (Detach), a
// request is not queued and the reader is told its bytes were dropped.

#include "TStdIOChannel.h"
#include "platform/WaitObjects.h"

#include <deque>
#include <exception>
#include <mutex>

namespace console {

class TStdIOLink {
public:
    struct TRequest {
        TRequest(TStdIOChannel& channel, TStdIOSide side) : Channel(channel), Side(side) {}
        TStdIOChannel& Channel;
        TStdIOSide Side;
        std::exception_ptr Error; // what DeliverLines or a handler raised
        bool Delivered = false;
        platform::TOneShotSignal Done; // run or dropped: the reader may go on
    };

    // Reader thread. Blocks until the request has been run or dropped; true when it ran.
    // Raises again what DeliverLines raised.
    bool HandOver(TStdIOChannel& channel, TStdIOSide side);

    // Window thread. Readable while requests may be waiting.
    int WakeHandle() const { return FWake.Handle(); }
    void ResetWake() { FWake.ResetEvent(); }
    // The oldest waiting request, or null.
    TRequest* TakeRequest();
    // Marks the request run and lets its reader go on. The request is gone afterwards.
    static void Complete(TRequest* request);
    // The component is going: release every waiting reader, accept no more requests.
    void Detach();

private:
    std::mutex FLock;
    bool FAttached = true;          // under FLock
    std::deque<TRequest*> FPending; // under FLock
    platform::TEvent FWake;
};

} // namespace console
