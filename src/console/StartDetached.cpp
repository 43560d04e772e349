/*
 * Runs work on a detached thread that swallows whatever the work raises, and reports a failed
 * thread start as EThread.
 */
#include "StartDetached.h"

#include "platform/Exceptions.h"

#include <system_error>
#include <thread>

namespace console {

void StartDetached(std::function<void()> work)
{
    try {
        std::thread([work = std::move(work)] {
            try {
                work();
            } catch (...) {
                // A worker keeps its error to itself.
            }
        }).detach();
    } catch (const std::system_error& e) {
        // std::thread reports a failed start as system_error, whose errno code is turned into the
        // platform's message text.
        throw platform::EThread("Thread creation error: " + platform::SysErrorMessage(platform::ErrorFromErrno(e.code().value())));
    }
}

} // namespace console
