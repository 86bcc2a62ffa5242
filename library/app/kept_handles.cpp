// Copies of the caller's OpenCL handles, retained while the application holds them.
#include "app/kept_handles.h"

#include <cstdlib>

namespace spekt::internal {

namespace {

// Returns the address of the configuration's pointer field, so a caller can read the handle
// through it and also redirect the field to the kept copy.
cl_mem** configurationSlot(TransformConfig& c, KeptBuffer slot) {
    switch (slot) {
        case KeptBuffer::Temp: return &c.tempBuffer;
        case KeptBuffer::Input: return &c.inputBuffer;
        case KeptBuffer::Output: return &c.outputBuffer;
        case KeptBuffer::Kernel: return &c.kernelBuffer;
        case KeptBuffer::Buffer:
        case KeptBuffer::Count: break;
    }
    return &c.buffer;
}

// Without its flag the input or output is the main buffer, and the library's
// own temporary buffer is the library's to release.
bool usesSlot(const TransformConfig& c, KeptBuffer slot) {
    switch (slot) {
        case KeptBuffer::Temp: return c.callerTempBuffer != 0;
        case KeptBuffer::Input: return c.separateInputBuffer != 0;
        case KeptBuffer::Output: return c.separateOutputBuffer != 0;
        case KeptBuffer::Buffer:
        case KeptBuffer::Kernel:
        case KeptBuffer::Count: break;
    }
    return true;
}

bool retainBuffer(cl_mem handle) { return handle != nullptr && clRetainMemObject(handle) == CL_SUCCESS; }

// Clearing the entry and its flag makes a second call on the same slot do nothing, so a reference
// is dropped only once.
void releaseBuffer(KeptHandles* kept, int i) {
    if (kept->bufferRetained[i]) clReleaseMemObject(kept->buffers[i]);
    kept->buffers[i] = nullptr;
    kept->bufferRetained[i] = false;
}

// The new handle is retained before the old one is released: they may be the
// same object, held by nobody else.
void storeBuffer(KeptHandles* kept, int i, cl_mem handle) {
    bool retainedNow = retainBuffer(handle);
    releaseBuffer(kept, i);
    kept->buffers[i] = handle;
    kept->bufferRetained[i] = retainedNow;
}

// The caller's handle is read before the reference is redirected; in the other order the record
// would copy its own empty field.
void keepDeviceAndContext(KeptHandles* kept, TransformConfig& c) {
    if (c.deviceRef != nullptr) {
        kept->device = *c.deviceRef;
        kept->deviceRetained = kept->device != nullptr && clRetainDevice(kept->device) == CL_SUCCESS;
        c.deviceRef = &kept->device;
    }
    if (c.contextRef != nullptr) {
        kept->context = *c.contextRef;
        kept->contextRetained = kept->context != nullptr && clRetainContext(kept->context) == CL_SUCCESS;
        c.contextRef = &kept->context;
    }
}

}  // namespace

ResultCode keepCallerHandles(TransformApp* app) {
    if (app->keptHandles != nullptr) return kResultSuccess;
    // Zeroed memory means null handles and false flags, so the first storeBuffer on a slot finds
    // nothing to release.
    KeptHandles* kept = static_cast<KeptHandles*>(calloc(1, sizeof(KeptHandles)));
    if (kept == nullptr) return kResultAllocationFailed;
    // Attached before anything is retained, so releaseKeptHandles can find the record.
    app->keptHandles = kept;
    TransformConfig& c = app->configuration;
    keepDeviceAndContext(kept, c);
    for (int i = 0; i < kKeptBufferCount; i++) {
        KeptBuffer slot = static_cast<KeptBuffer>(i);
        cl_mem** field = configurationSlot(c, slot);
        // A slot left out here keeps its null entry and its configuration field is not redirected.
        if (*field == nullptr || !usesSlot(c, slot)) continue;
        storeBuffer(kept, i, **field);
        *field = &kept->buffers[i];
    }
    // Runs after the loop, when a given main buffer already points at its kept copy. Input and
    // output then share that slot, and a later replacement of the main handle reaches them too.
    if (!c.separateInputBuffer) c.inputBuffer = c.buffer;
    if (!c.separateOutputBuffer) c.outputBuffer = c.buffer;
    return kResultSuccess;
}

bool replaceKeptBuffer(TransformApp* app, KeptBuffer slot, const cl_mem* given) {
    KeptHandles* kept = app->keptHandles;
    TransformConfig& c = app->configuration;
    if (given == nullptr || kept == nullptr || !usesSlot(c, slot)) return false;
    cl_mem** field = configurationSlot(c, slot);
    int i = static_cast<int>(slot);
    cl_mem* copy = &kept->buffers[i];
    // Both conditions matter: the field may not point at the copy yet, even when the handles are
    // equal. Passing the same handle again takes no further reference and reports no change.
    if (*field == copy && *copy == *given) return false;
    // A null handle behind a non-null pointer is stored as well: it empties the slot and releases
    // the old buffer.
    storeBuffer(kept, i, *given);
    *field = copy;
    return true;
}

void releaseKeptHandles(TransformApp* app) {
    KeptHandles* kept = app->keptHandles;
    if (kept == nullptr) return;
    // Every slot can be visited, used or not, because releaseBuffer goes by the retained flag.
    for (int i = 0; i < kKeptBufferCount; i++) releaseBuffer(kept, i);
    if (kept->contextRetained) clReleaseContext(kept->context);
    if (kept->deviceRetained) clReleaseDevice(kept->device);
    free(kept);
    // With the pointer cleared, a repeated call returns early, and keepCallerHandles would build a
    // new record.
    app->keptHandles = nullptr;
}

}  // namespace spekt::internal
