#pragma once
// The lines waiting for the child's standard input and the event that wakes the input
// writer. Shared by the component and its writers, so a writer that has not yet noticed its
// child's end never reaches a destroyed component. The lines are touched by the window
// thread and a writer, hence the lock.

#include "platform/WaitObjects.h"

#include <mutex>
#include <string>
#include <vector>

namespace console {

struct TStdIOInputQueue {
    std::mutex Lock;
    std::vector<std::string> Lines; // under Lock
    platform::TEvent Event;         // auto-reset, created non-signalled
};

} // namespace console
