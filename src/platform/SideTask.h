#pragma once
// Work started on a thread of its own beside the caller's, whose result the caller takes
// later. When the result is wanted before the thread has begun the work, the caller does it
// itself instead of waiting: on a busy machine a new thread may wait milliseconds for a
// processor, and then waiting for it costs more than the work. Work already begun on the
// thread is waited for. Either way the work runs exactly once; what it raises is raised by
// Get. Without a thread to spare, Get does all of it.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

template <class R>
class TSideTask {
public:
    TSideTask() = default;
    explicit TSideTask(std::function<R()> work) : FState(std::make_shared<TState>(std::move(work)))
    {
        try {
            FThread = std::thread([state = FState] { state->RunIfUnclaimed(); });
        } catch (const std::system_error&) {
            // No thread to spare: Get does the work.
        }
    }
    TSideTask(TSideTask&&) noexcept = default;
    TSideTask& operator=(TSideTask&& other) noexcept
    {
        Join();
        FState = std::move(other.FState);
        FThread = std::move(other.FThread);
        return *this;
    }
    TSideTask(const TSideTask&) = delete;
    TSideTask& operator=(const TSideTask&) = delete;
    ~TSideTask() { Join(); }

    // True while there is work whose result has not been taken.
    bool Valid() const { return FState != nullptr; }

    // The work's result, once; the task is then empty.
    R Get()
    {
        const std::shared_ptr<TState> state = std::exchange(FState, nullptr);
        state->RunIfUnclaimed();
        return state->Take();
    }

private:
    struct TState {
        explicit TState(std::function<R()> work) : Work(std::move(work)) {}

        void RunIfUnclaimed()
        {
            {
                std::lock_guard lock(Mutex);
                if (Claimed)
                    return;
                Claimed = true;
            }
            std::optional<TResult> result;
            std::exception_ptr error;
            try {
                if constexpr (std::is_void_v<R>) {
                    Work();
                    result.emplace();
                } else {
                    result.emplace(TValue{Work()});
                }
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(Mutex);
            Result = std::move(result);
            Error = error;
            Done = true;
            Finished.notify_all();
        }

        R Take()
        {
            std::unique_lock lock(Mutex);
            Finished.wait(lock, [this] { return Done; });
            if (Error)
                std::rethrow_exception(Error);
            if constexpr (!std::is_void_v<R>)
                return std::move(Result->Value);
        }

        struct TVoid {};
        struct TValue {
            R Value;
        };
        using TResult = std::conditional_t<std::is_void_v<R>, TVoid, TValue>;

        std::function<R()> Work;
        std::mutex Mutex;
        std::condition_variable Finished;
        bool Claimed = false;
        bool Done = false;
        std::optional<TResult> Result;
        std::exception_ptr Error;
    };

    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

    std::shared_ptr<TState> FState;
    std::thread FThread;
};

} // namespace platform
