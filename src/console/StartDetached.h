#pragma once
// Runs work on a new thread that nobody joins; the thread ends (and frees what the work
// owns) when the work returns. Anything the work raises ends the thread silently.
// Raises EThread "Thread creation error: %s" when no thread can be made.

#include <functional>

namespace console {

void StartDetached(std::function<void()> work);

} // namespace console
