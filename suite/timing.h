// Timing of forward+inverse transform pairs on the session's queue. The timed region holds only
// the dispatch calls and one clFinish; plan creation and transfers stay outside it.
#pragma once

#include <cstdint>

#include "gpu_session.h"
#include "spekt/spekt.h"

typedef ResultCode (*DispatchFunction)(TransformApp* app, int direction, const DispatchArgs* args);

// Runs `pairs` forward+inverse pairs with `args` (its queue is pointed at the session's queue),
// waits once, and stores the milliseconds per pair in *msPerPair.
// Results: 0, the first non-zero dispatch result (returned at once, without waiting), 4028.
ResultCode timeTransformPairs(GpuSession* session, TransformApp* app, DispatchArgs* args, uint64_t pairs,
                              double* msPerPair);

// Runs `count` dispatches of one direction (-1 forward, 1 inverse) and waits for them.
// Results: 0, the first non-zero dispatch result, 4028.
ResultCode runDispatches(GpuSession* session, TransformApp* app, DispatchArgs* args, int direction,
                         uint64_t count);

// One forward and one inverse dispatch, waited for, to run before a timed region: a driver that
// builds a kernel's launch code at its first enqueue (PoCL does, unless its kernel cache holds it,
// which takes seconds) would otherwise put that build into the first timed pair.
// Results: 0, the first non-zero dispatch result, 4028.
ResultCode launchEachDirectionOnce(GpuSession* session, TransformApp* app, DispatchArgs* args);

// The same with the dispatch operation given, so the loops can be exercised without kernels.
ResultCode timeTransformPairsWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                                  DispatchArgs* args, uint64_t pairs, double* msPerPair);
ResultCode runDispatchesWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                             DispatchArgs* args, int direction, uint64_t count);
ResultCode launchEachDirectionOnceWith(DispatchFunction dispatch, GpuSession* session, TransformApp* app,
                                       DispatchArgs* args);

// Elapsed nanoseconds, cut to whole microseconds, as milliseconds per pair (0 for no pairs).
double millisecondsPerPair(uint64_t elapsedNanoseconds, uint64_t pairs);
