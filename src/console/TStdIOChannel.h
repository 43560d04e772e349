#pragma once
// One parent end of a run's pipe together with what was read through it. A run's channels
// are shared by the component and that run's worker threads, so a reader that outlives its
// run (a grandchild still holds the pipe) keeps its own pipe end and stream while the next
// run gets new ones; the pipe end is closed when the last of them lets go.

#include "platform/UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace console {

// Which of the child's outputs a reader reads.
enum class TStdIOSide { Output, Error };

struct TStdIOChannel {
    platform::UniqueFd Handle; // our end of the pipe, not inheritable
    // Bytes read and not yet cut into lines: appended by the reader, cut and emptied by the
    // window thread while the reader waits. Once cut, the bytes live on only as the lines
    // they made, so a long run keeps one copy of its output, not two.
    std::string Stream;
    std::size_t Cut = 0; // bytes of this run cut into lines so far (window thread)
    std::string Line;    // the line being put together (window thread)
    std::atomic<bool> ReaderDone{false}; // the reader has ended and no longer touches Stream
    // Bytes the reader has appended to Stream so far.
    std::atomic<std::size_t> Received{0};
    // The reader has taken bytes from the pipe, or is about to, that are not cut into lines
    // yet. Set by the reader before it reads; cleared by the window thread once it has cut
    // them, or by the reader when there is nothing to hand over.
    std::atomic<bool> Holding{false};
    // Lines of this side are still delivered (a handler that raised ends that, and so does
    // the start of the next run).
    std::atomic<bool> Delivering{true};
};

} // namespace console
