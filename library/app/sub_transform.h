// Sub-applications: one-dimensional transforms of the library itself, of
// an application's precision on its device and context, that compute the
// spectra of the Rader and Bluestein tables.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


struct SubTransform {
    TransformApp app;
    uint64_t bytes;        // bytes of one buffer of the transform
    uint64_t sizes[2];     // what the configuration's size pointers point at
    cl_mem buffer;         // main buffer (owned when ownsBuffer)
    int ownsBuffer;
    // The application keeps pointers to these two handles; a run changes
    // the handles, which the kernels read at every launch.
    cl_mem target;
    cl_mem source;
    cl_command_queue queue;
};

// A zero-filled configuration for a transform of `length` points with the
// parent's device, context and compute precision (double-double stays
// double-double, double storage or compute becomes double), twiddle tables
// on and Rader's algorithm off (the four Rader bounds at 17), since the
// lengths asked for have only small prime factors.
TransformConfig subTransformConfig(const TransformApp* parent, uint64_t length);

// Creates the queue, the main buffer unless the configuration names one
// (config.buffer), and the application, whose kernels take `split` when it
// is not null. `config` needs no size pointers: they are set to sub->bytes.
// Results: 0, 4001, 4048, or the creation's. On failure everything made so
// far is released.
ResultCode openSubTransform(const TransformApp* parent, TransformConfig config, const AxisSplit* split,
                            SubTransform* sub);

// Blocking copies between host memory and a buffer of sub->bytes.
ResultCode writeSubBuffer(SubTransform* sub, cl_mem buffer, const void* host);
ResultCode readSubBuffer(SubTransform* sub, cl_mem buffer, void* host);

// One transform (kForward, kInverse; unnormalised) from `input` (null: the
// main buffer) into `output`, then clFinish. Results: 0, 4028, dispatch codes.
ResultCode runSubTransform(SubTransform* sub, int direction, cl_mem input, cl_mem output);

// Destroys the application and releases the queue and an owned buffer.
void closeSubTransform(SubTransform* sub);

}  // namespace spekt::internal
