/*
 * Dispatches transforms on the session's queue and times them in forward and inverse pairs. The
 * functions ending in With take the dispatch function as a parameter and hold the logic; their
 * namesakes pass dispatchTransform. A successful call ends by waiting for the queue, so the
 * dispatched work is complete when it returns.
 */
#include "timing.h"

#include <chrono>

namespace {

// The steady clock never runs backwards, so a later reading minus an earlier one cannot wrap
// around.
uint64_t monotonicNanoseconds() {
    using Clock = std::chrono::steady_clock;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

ResultCode waitForQueue(GpuSession* session) {
    return clFinish(session->queue) == CL_SUCCESS ? kResultSuccess : kResultFinishFailed;
}

}  // namespace

double millisecondsPerPair(uint64_t elapsedNanoseconds, uint64_t pairs) {
    if (pairs == 0) return 0.0;
    // The division drops fractions of a microsecond: 1999999 ns over 2 pairs become 1999
    // microseconds, then 0.9995 ms per pair.
    uint64_t microseconds = elapsedNanoseconds / 1000;
    return static_cast<double>(microseconds) * 0.001 / static_cast<double>(pairs);
}

ResultCode timeTransformPairsWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                                  DispatchArgs* args, uint64_t pairs, double* msPerPair) {
    // Set here, so callers may pass args without a queue.
    args->queue = &session->queue;
    uint64_t start = monotonicNanoseconds();
    for (uint64_t i = 0; i < pairs; i++) {
        ResultCode res = dispatch(app, kForward, args);
        if (res != kResultSuccess) return res;
        res = dispatch(app, kInverse, args);
        if (res != kResultSuccess) return res;
    }
    // Dispatching may return before the device has finished, so the end time is taken only once
    // the queue has drained. On an error msPerPair keeps its old value.
    ResultCode res = waitForQueue(session);
    if (res != kResultSuccess) return res;
    uint64_t end = monotonicNanoseconds();
    *msPerPair = millisecondsPerPair(end - start, pairs);
    return kResultSuccess;
}

ResultCode runDispatchesWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                             DispatchArgs* args, int direction, uint64_t count) {
    args->queue = &session->queue;
    for (uint64_t i = 0; i < count; i++) {
        ResultCode res = dispatch(app, direction, args);
        if (res != kResultSuccess) return res;
    }
    return waitForQueue(session);
}

ResultCode timeTransformPairs(GpuSession* session, TransformApp* app, DispatchArgs* args, uint64_t pairs,
                              double* msPerPair) {
    return timeTransformPairsWith(dispatchTransform, session, app, args, pairs, msPerPair);
}

ResultCode runDispatches(GpuSession* session, TransformApp* app, DispatchArgs* args, int direction,
                         uint64_t count) {
    return runDispatchesWith(dispatchTransform, session, app, args, direction, count);
}

// Each direction waits for the queue, so the forward launch has finished before the inverse one
// starts.
ResultCode launchEachDirectionOnceWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                                       DispatchArgs* args) {
    ResultCode res = runDispatchesWith(dispatch, session, app, args, kForward, 1);
    if (res != kResultSuccess) return res;
    return runDispatchesWith(dispatch, session, app, args, kInverse, 1);
}

ResultCode launchEachDirectionOnce(GpuSession* session, TransformApp* app, DispatchArgs* args) {
    return launchEachDirectionOnceWith(dispatchTransform, session, app, args);
}
