// The timing loops with a stand-in dispatch: order of directions, early return, the wait, and
// the conversion to milliseconds per pair.
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "timing.h"

namespace {

struct DispatchLog {
    std::vector<int> directions;
    const cl_command_queue* queueSeen = nullptr;
    size_t failAt = ~size_t(0);  // position of the call that fails
    ResultCode failure = 0;
};

DispatchLog* gLog = nullptr;

ResultCode loggedDispatch(TransformApp*, int direction, const DispatchArgs* args) {
    gLog->queueSeen = args->queue;
    gLog->directions.push_back(direction);
    return gLog->directions.size() - 1 == gLog->failAt ? gLog->failure : 0;
}

TEST(Timing, MillisecondsPerPair) {
    struct Case {
        uint64_t nanoseconds;
        uint64_t pairs;
        double ms;
    };
    const Case cases[] = {
        {2500000000ull, 1000, 2.5},  // 2.5 s over 1000 pairs
        {1999, 1, 0.001},            // cut to whole microseconds first
        {999, 1, 0.0},
        {5000000, 0, 0.0},           // no pairs: no division by zero
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(millisecondsPerPair(c.nanoseconds, c.pairs), c.ms) << c.nanoseconds;
}

// A failed inverse dispatch in the first pair is returned as it is: no further dispatch and no
// wait (the session has no queue, so waiting would have given 4028).
TEST(Timing, FailedDispatchEndsThePairsAtOnce) {
    DispatchLog log;
    log.failAt = 1;
    log.failure = 4039;
    gLog = &log;
    GpuSession session = {};
    DispatchArgs args = {};
    double ms = -1.0;
    EXPECT_EQ(timeTransformPairsWith(loggedDispatch, &session, nullptr, &args, 10, &ms), 4039u);
    EXPECT_EQ(log.directions, (std::vector<int>{-1, 1}));
    EXPECT_EQ(ms, -1.0);
}

TEST(Timing, PairsAlternateForwardAndInverseOnTheSessionQueue) {
    SPEKT_REQUIRE_DEVICE(env);
    DispatchLog log;
    gLog = &log;
    GpuSession session = {};
    session.queue = env->queue;
    DispatchArgs args = {};
    double ms = -1.0;
    ASSERT_EQ(timeTransformPairsWith(loggedDispatch, &session, nullptr, &args, 3, &ms), 0u);
    EXPECT_EQ(log.directions, (std::vector<int>{-1, 1, -1, 1, -1, 1}));
    EXPECT_EQ(log.queueSeen, &session.queue);
    EXPECT_EQ(args.queue, &session.queue);
    EXPECT_GE(ms, 0.0);
}

TEST(Timing, RunDispatchesRunsOneDirectionAndWaits) {
    SPEKT_REQUIRE_DEVICE(env);
    DispatchLog log;
    gLog = &log;
    GpuSession session = {};
    session.queue = env->queue;
    DispatchArgs args = {};
    EXPECT_EQ(runDispatchesWith(loggedDispatch, &session, nullptr, &args, 1, 3), 0u);
    EXPECT_EQ(log.directions, (std::vector<int>{1, 1, 1}));

    log = DispatchLog();
    log.failAt = 0;
    log.failure = 2004;
    EXPECT_EQ(runDispatchesWith(loggedDispatch, &session, nullptr, &args, -1, 3), 2004u);
    EXPECT_EQ(log.directions, (std::vector<int>{-1}));
}

TEST(Timing, FailedWaitGives4028) {
    DispatchLog log;
    gLog = &log;
    GpuSession session = {};  // no queue: clFinish fails
    DispatchArgs args = {};
    double ms = -1.0;
    EXPECT_EQ(timeTransformPairsWith(loggedDispatch, &session, nullptr, &args, 1, &ms), 4028u);
    EXPECT_EQ(runDispatchesWith(loggedDispatch, &session, nullptr, &args, 1, 1), 4028u);
}

// The launch before a timed region: forward, then inverse, each waited for; a failed forward
// launch stops there.
TEST(Timing, EachDirectionIsLaunchedOnceBeforeTiming) {
    SPEKT_REQUIRE_DEVICE(env);
    DispatchLog log;
    gLog = &log;
    GpuSession session = {};
    session.queue = env->queue;
    DispatchArgs args = {};
    EXPECT_EQ(launchEachDirectionOnceWith(loggedDispatch, &session, nullptr, &args), 0u);
    EXPECT_EQ(log.directions, (std::vector<int>{-1, 1}));
    EXPECT_EQ(log.queueSeen, &session.queue);

    DispatchLog failing;
    failing.failAt = 0;
    failing.failure = 4039;
    gLog = &failing;
    EXPECT_EQ(launchEachDirectionOnceWith(loggedDispatch, &session, nullptr, &args), 4039u);
    EXPECT_EQ(failing.directions, (std::vector<int>{-1}));
}

}  // namespace
