// Work begun beside the caller and taken later: exactly once, on whichever thread gets to it.

#include "platform/SideTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::TSideTask;

TEST(SideTask, WorkBegunOnItsThreadIsWaitedFor)
{
    std::promise<void> begun;
    std::atomic<int> runs {0};
    std::thread::id ranOn;
    TSideTask<std::string> task([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
        begun.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::string("done");
    });
    begun.get_future().wait();
    ASSERT_TRUE(task.Valid());
    EXPECT_EQ(task.Get(), "done");
    EXPECT_FALSE(task.Valid());
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(SideTask, WhatTheWorkRaisesIsRaisedByGet)
{
    TSideTask<int> task([]() -> int { throw std::runtime_error("walk failed"); });
    EXPECT_THROW(task.Get(), std::runtime_error);
    TSideTask<void> none([] { throw std::runtime_error("no configuration"); });
    EXPECT_THROW(none.Get(), std::runtime_error);
}

// Taken at once, most are done by the caller before their thread begins; taken a moment
// later, by the thread. Either way each runs once and gives its own result.
TEST(SideTask, EachRunsOnceWhoeverTakesIt)
{
    constexpr int Tasks = 400;
    std::vector<std::atomic<int>> runs(Tasks);
    std::vector<TSideTask<int>> tasks;
    for (int i = 0; i < Tasks; ++i)
        tasks.emplace_back([&, i] {
            ++runs[i];
            return i * 7;
        });
    for (int i = 0; i < Tasks; ++i) {
        if (i % 2)
            std::this_thread::yield();
        EXPECT_EQ(tasks[i].Get(), i * 7);
    }
    tasks.clear(); // every thread joined
    for (int i = 0; i < Tasks; ++i)
        EXPECT_EQ(runs[i], 1) << i;
}

// A task left without being taken (start-up ended early) still does its work once, and
// the work has ended when the task has.
TEST(SideTask, NeverTakenItsWorkRunsOnceBeforeTheTaskEnds)
{
    std::atomic<int> runs {0};
    std::atomic<bool> finished {false};
    {
        TSideTask<void> task([&] {
            ++runs;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(runs, 1);
}
