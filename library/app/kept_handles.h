// The application's own copies of the caller's OpenCL handles: the device,
// the context and the buffers the configuration and later DispatchArgs point
// to are copied and retained, so nothing the library reads after a call
// points into the caller's memory (a helper may create an application from
// its own local variables).
#pragma once

#include "spekt/spekt.h"

// The buffer slots of an application that hold a caller's handle.
enum class KeptBuffer { Buffer, Temp, Input, Output, Kernel, Count };

constexpr int kKeptBufferCount = static_cast<int>(KeptBuffer::Count);

// A handle the runtime refused to retain (an invalid one) is still kept, as
// the caller gave it, but never released: `*Retained` say which are.
struct KeptHandles {
    cl_device_id device;
    cl_context context;
    cl_mem buffers[kKeptBufferCount];
    bool deviceRetained;
    bool contextRetained;
    bool bufferRetained[kKeptBufferCount];
};

namespace spekt::internal {

// Copies and retains the handles the configuration points to and points the
// configuration at the copies. Without separateInputBuffer (output) the input
// (output) is the main buffer's copy. Does nothing when the application keeps
// its handles already. Results: 0, 1 (allocation).
ResultCode keepCallerHandles(TransformApp* app);

// The handle at `given` (null: none given) replaces the application's handle
// of the slot, also for later dispatches: the old one is released, the new
// one retained. A slot the configuration does not use (input or output
// without its separate flag, the temporary buffer without callerTempBuffer)
// keeps nothing. Returns whether the slot's handle changed. Needs
// keepCallerHandles first.
bool replaceKeptBuffer(TransformApp* app, KeptBuffer slot, const cl_mem* given);

// Releases what keepCallerHandles and replaceKeptBuffer retained and frees
// the copies; harmless without them.
void releaseKeptHandles(TransformApp* app);

}  // namespace spekt::internal
