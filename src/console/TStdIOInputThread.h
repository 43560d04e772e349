#pragma once
// The writer of one run's standard input: waits for the child's end or for queued lines,
// and writes the lines with WriteInputLines. After an end-of-input mark it closes our end
// of the pipe, so the child reads its end. It ends with the child.

#include "TStdIOChannel.h"
#include "TStdIOInputQueue.h"
#include "platform/UniqueFd.h"

#include <memory>

namespace console {

class TStdIOInputThread {
public:
    // process: a descriptor of the child's process handle of the writer's own.
    TStdIOInputThread(std::shared_ptr<TStdIOChannel> input, std::shared_ptr<TStdIOInputQueue> queue, platform::UniqueFd process);
    // Runs Execute on a thread of its own that frees the writer when done. Raises EThread.
    static void Resume(std::unique_ptr<TStdIOInputThread> thread);
    void Execute();

private:
    std::shared_ptr<TStdIOChannel> FInput;
    std::shared_ptr<TStdIOInputQueue> FQueue;
    platform::UniqueFd FProcess;
};

} // namespace console
