#include "platform/BackgroundJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// The caller's slices end with the job, and not before; the job's effects are seen after.
TEST(BackgroundJob, WaitingEndsWithTheJob) {
    std::atomic<bool> release{false};
    int result = 0;
    platform::BackgroundJob job([&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
        result = 42;
    });
    EXPECT_FALSE(job.waitFor(30ms));
    EXPECT_FALSE(job.waitFor(0ms));
    release = true;
    const auto start = std::chrono::steady_clock::now();
    while (!job.waitFor(50ms))
        ASSERT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(job.waitFor(0ms)); // an ended job stays ended
}

// Leaving the scope waits for the job, which may still be using the caller's data; many short
// jobs in a row, each waited for in slices as a disconnect does, all end.
TEST(BackgroundJob, EveryJobIsWaitedForBeforeItsScopeEnds) {
    int ran = 0;
    for (int i = 0; i < 300; ++i) {
        int value = 0;
        {
            platform::BackgroundJob job([&value] {
                std::this_thread::sleep_for(100us);
                value = 1;
            });
            if (i % 2 == 0)
                while (!job.waitFor(50ms)) {
                }
        }
        ran += value;
    }
    EXPECT_EQ(ran, 300);
}
