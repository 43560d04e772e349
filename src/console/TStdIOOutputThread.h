#pragma once
// The reader of one run's pipe (standard output, or standard error by the same rules):
// reads up to ReadSize bytes at a time, appends them to the run's stream and has DeliverLines
// run on the window thread, waiting until it has. It ends when the pipe reports its end,
// which can be after the run has ended when the child's own children still hold the pipe.
// Once a handler has raised, or the component has gone, it stops delivering but keeps
// draining the pipe, so no writer ever blocks on a full pipe.

#include "TStdIOChannel.h"
#include "TStdIOLink.h"

#include <memory>

namespace console {

class TStdIOOutputThread {
public:
    TStdIOOutputThread(std::shared_ptr<TStdIOChannel> channel, TStdIOSide side, std::shared_ptr<TStdIOLink> link);
    // Runs Execute on a thread of its own that frees the reader when done. Raises EThread.
    static void Resume(std::unique_ptr<TStdIOOutputThread> thread);
    void Execute();

    static constexpr platform::DWORD ReadSize = 64 * 1024;

private:
    std::shared_ptr<TStdIOChannel> FChannel;
    TStdIOSide FSide;
    std::shared_ptr<TStdIOLink> FLink;
};

} // namespace console
