// Dispatch of one direction of an application: the kernels in queue order,
// their buffers, work-group counts, arguments and push constants.
#include "app/dispatch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/dispatch_bounds.h"
#include "app/kept_handles.h"
#include "app/kernel_roles.h"
#include "core/element_sizes.h"
#include "core/upload_slots.h"
#include "planner/buffer_roles.h"
#include "planner/role_query_app.h"

namespace spekt::internal {


namespace {

// ---------------------------------------------------------------------------
// Buffers of the dispatch.
// ---------------------------------------------------------------------------

struct TakenArgs {
    // Set when a buffer pointer the kernels use has been exchanged; markChanged passes it on so
    // that bindBuffers chooses each kernel's buffers again.
    bool buffersChanged;
    bool offsetsChanged;
};

// Compares the pointers to the handles, not the handles themselves. A null `given` means nothing
// was supplied and keeps the current buffer.
void replaceBuffer(cl_mem** current, cl_mem* given, TakenArgs* taken) {
    if (given == nullptr || given == *current) return;
    *current = given;
    taken->buffersChanged = true;
}

// Unlike a buffer, an offset has no value meaning "not given": a zero in the arguments is a real
// offset and replaces a nonzero one.
void replaceOffset(uint64_t* current, uint64_t given, TakenArgs* taken) {
    if (given == *current) return;
    *current = given;
    taken->offsetsChanged = true;
}

// A buffer of the DispatchArgs replaces the application's copy of its
// handle (and stays bound for later dispatches), except the temporary buffer:
// a caller's temporary buffer is bound for this dispatch only and never takes
// the place of the one the library created and will release. Without a
// separate input (output) buffer, input (output) is the main buffer; with one,
// a missing buffer is an error, not a silent fallback to the main buffer.
TakenArgs takeArgs(TransformApp* app, const DispatchArgs* args) {
    TransformConfig& c = app->configuration;
    TakenArgs taken{};
    if (replaceKeptBuffer(app, KeptBuffer::Buffer, args->buffer)) taken.buffersChanged = true;
    if (replaceKeptBuffer(app, KeptBuffer::Input, args->inputBuffer)) taken.buffersChanged = true;
    if (replaceKeptBuffer(app, KeptBuffer::Output, args->outputBuffer)) taken.buffersChanged = true;
    if (replaceKeptBuffer(app, KeptBuffer::Kernel, args->kernelBuffer)) taken.buffersChanged = true;
    // Comes after the replacements above, so that input and output follow a main buffer given with
    // this same dispatch.
    if (!c.separateInputBuffer) replaceBuffer(&c.inputBuffer, c.buffer, &taken);
    if (!c.separateOutputBuffer) replaceBuffer(&c.outputBuffer, c.buffer, &taken);
    // The choice is compared with the one of the dispatch before, so going back counts as a change
    // too: if one dispatch passes its own temporary buffer and the next passes null, the second
    // returns to c.tempBuffer and the kernels are bound again.
    cl_mem* temp = args->tempBuffer != nullptr ? args->tempBuffer : c.tempBuffer;
    if (temp != app->dispatchTempBuffer) {
        app->dispatchTempBuffer = temp;
        taken.buffersChanged = true;
    }
    // Without offsetsAtDispatch the kernels hold the configured offsets, which
    // therefore stay (checkDispatchOffsets refuses any other value).
    if (!c.offsetsAtDispatch) return taken;
    replaceOffset(&c.bufferOffset, args->bufferOffset, &taken);
    replaceOffset(&c.tempBufferOffset, args->tempBufferOffset, &taken);
    replaceOffset(&c.inputBufferOffset, args->inputBufferOffset, &taken);
    replaceOffset(&c.outputBufferOffset, args->outputBufferOffset, &taken);
    replaceOffset(&c.kernelBufferOffset, args->kernelBufferOffset, &taken);
    return taken;
}

// Both a null pointer and a pointer to a null handle count as missing.
bool missing(const cl_mem* buffer) { return buffer == nullptr || *buffer == nullptr; }

// Looks at the application after takeArgs has merged the arguments in, so a buffer from the
// configuration or an earlier dispatch is enough. The main buffer is required even when input and
// output are both separate.
ResultCode validateBuffers(const TransformApp* app) {
    const TransformConfig& c = app->configuration;
    if (missing(c.buffer)) return kResultNoBuffer;
    if (c.separateInputBuffer && missing(c.inputBuffer)) return kResultNoInputBuffer;
    if (c.separateOutputBuffer && missing(c.outputBuffer)) return kResultNoOutputBuffer;
    if (c.callerTempBuffer && missing(app->dispatchTempBuffer)) return kResultNoTempBuffer;
    if (c.convolution && missing(c.kernelBuffer)) return kResultNoKernelBuffer;
    return kResultSuccess;
}

// Marks the uploads of both plans although one direction runs now: the buffers and offsets are
// shared, and the other direction must notice the change at its own next dispatch. Flags are set
// here and not cleared, so a change still pending from before is kept.
void markChanged(TransformApp* app, TakenArgs taken) {
    auto mark = [taken](AxisUpload* upload) {
        if (taken.buffersChanged) upload->bufferArgumentsChanged = 1;
        if (taken.offsetsChanged) upload->offsetArgumentsChanged = 1;
    };
    forEveryUploadSlot(app->forwardPlan, mark);
    forEveryUploadSlot(app->inversePlan, mark);
}

cl_mem* bufferOfRole(const TransformApp* app, BufferRole role) {
    const TransformConfig& c = app->configuration;
    switch (role) {
        // Taken from the dispatch's choice, not from c.tempBuffer, which does not hold a temporary
        // buffer passed in the arguments.
        case BufferRole::Temp: return app->dispatchTempBuffer;
        case BufferRole::Input: return c.inputBuffer;
        case BufferRole::Output: return c.outputBuffer;
        case BufferRole::Buffer: break;
    }
    return c.buffer;
}

// Resolves the roles of one kernel into the buffers and offsets it will use, and does so again
// only after a change. What is stored is a pointer to the handle; kernelArguments later hands that
// pointer to OpenCL.
void bindBuffers(const TransformApp* app, const ScheduledKernel& k, const KernelView& v) {
    AxisUpload* upload = k.upload;
    if (!upload->bufferArgumentsChanged && !upload->offsetArgumentsChanged) return;
    const KernelRoles roles = kernelRoles(app, k, v);
    const BufferRole input = roles.input;
    const BufferRole output = roles.output;
    if (upload->bufferArgumentsChanged) {
        upload->boundInput = bufferOfRole(app, input);
        upload->boundOutput = bufferOfRole(app, output);
    }
    if (upload->offsetArgumentsChanged) {
        upload->boundInputOffset = roleOffset(app->configuration, input);
        upload->boundOutputOffset = roleOffset(app->configuration, output);
        upload->boundKernelOffset = app->configuration.kernelBufferOffset;
        // Offsets reach the kernel through the push constants, so new ones have no effect until
        // enqueuePieces rewrites the block.
        upload->constantsChanged = 1;
    }
    // Cleared for this kernel alone; uploads outside the current schedule keep their flags until
    // they are bound themselves.
    upload->bufferArgumentsChanged = 0;
    upload->offsetArgumentsChanged = 0;
}

// ---------------------------------------------------------------------------
// Launch of one kernel.
// ---------------------------------------------------------------------------

struct ArgumentList {
    // Eight is the most kernelArguments can add: input, output, convolution kernel, twiddle table,
    // Rader table, Bluestein spectrum, Bluestein multiplication buffer and push constants. add
    // does not check the bound, so another kind of argument needs larger arrays.
    const void* values[8];
    size_t sizes[8];
    int count;
    void add(const void* value, size_t size) {
        // Keeps the address, not a copy, so the value must stay in place until setArguments has
        // run. The values added here live in the application, its uploads or the caller's handles,
        // not in locals.
        values[count] = value;
        sizes[count] = size;
        count++;
    }
};

// The arguments in the order of the kernel's signature: inputs, outputs,
// then the optional buffers, then the push-constant block by value.
ArgumentList kernelArguments(TransformApp* app, const ScheduledKernel& k, const KernelView& v) {
    AxisUpload* upload = k.upload;
    const KernelGenState& st = upload->state;
    ArgumentList list{};
    // boundInput and boundOutput already point to a handle and are passed as they are, while the
    // tables below are handles stored in the upload and need their address taken.
    list.add(upload->boundInput, sizeof(cl_mem));
    list.add(upload->boundOutput, sizeof(cl_mem));
    if (st.convolutionHere) list.add(app->configuration.kernelBuffer, sizeof(cl_mem));
    if (st.useTwiddleLUT) list.add(&upload->twiddleBuffer, sizeof(cl_mem));
    if (v.useRaderPow) list.add(&upload->raderPowBuffer, sizeof(cl_mem));
    if (v.useBluestein) {
        if (v.bluesteinConvolutionHere) {
            cl_mem* kernel = v.bluesteinInverse ? &app->bluesteinKernelInverse[k.axis]
                                                : &app->bluesteinKernelForward[k.axis];
            list.add(kernel, sizeof(cl_mem));
        }
        if (v.bluesteinMultiplyHere) list.add(&app->bluesteinMultiplyBuffer[k.axis], sizeof(cl_mem));
    }
    // A kernel without push constants has no such parameter, so an empty block must add no
    // argument at all.
    uint64_t blockBytes = pushConstantBlockBytes(upload);
    if (blockBytes > 0) list.add(upload->pushConstantData, blockBytes);
    return list;
}

ResultCode setArguments(cl_kernel kernel, const ArgumentList& list) {
    for (int i = 0; i < list.count; i++) {
        // OpenCL accepts a null value for a buffer argument and binds a null pointer, so a missing
        // pointer has to be caught here to be reported.
        if (list.values[i] == nullptr) return kResultSetKernelArgFailed;
        if (clSetKernelArg(kernel, static_cast<cl_uint>(i), list.sizes[i], list.values[i]) != CL_SUCCESS)
            return kResultSetKernelArgFailed;
    }
    return kResultSuccess;
}

// ---------------------------------------------------------------------------
// Events: the caller's wait list goes to the first kernel enqueued (the
// in-order queue orders the rest); the event of each enqueue replaces the one
// before, so the caller is left with the last kernel's.
// ---------------------------------------------------------------------------

struct EventChain {
    cl_uint waitCount;
    const cl_event* waitList;
    cl_event* last;  // the caller's; null when it wants no event
};

ResultCode enqueueChained(cl_command_queue queue, cl_kernel kernel, const size_t* global, const size_t* local,
                          EventChain* chain) {
    cl_event event = nullptr;
    // An event is requested only when the caller wants one; otherwise there would be one more
    // object to release for each enqueue.
    cl_event* wanted = chain->last != nullptr ? &event : nullptr;
    if (clEnqueueNDRangeKernel(queue, kernel, 3, nullptr, global, local, chain->waitCount, chain->waitList, wanted) !=
        CL_SUCCESS)
        return kResultEnqueueKernelFailed;
    // The first successful enqueue uses up the wait list. Count and list are cleared together
    // because OpenCL rejects one without the other.
    chain->waitCount = 0;
    chain->waitList = nullptr;
    if (chain->last != nullptr) {
        // Releasing drops this reference only; the command behind the event still runs. For the
        // first kernel there is nothing to release, since dispatchDirection sets the caller's
        // event to null at the start.
        if (*chain->last != nullptr) clReleaseEvent(*chain->last);
        *chain->last = event;
    }
    return kResultSuccess;
}

// As OpenCL defines a wait list: a count with a list, or neither; the count
// must fit OpenCL's 32 bits.
bool validWaitList(const DispatchArgs* args) {
    // The two tests must agree: a count of 0 with a list gives true against false and is refused,
    // and so is a count of 2 with a null list.
    if ((args->eventWaitCount == 0) != (args->eventWaitList == nullptr)) return false;
    // Keeps the cast to cl_uint in dispatchDirection from cutting the count short.
    return args->eventWaitCount <= UINT32_MAX;
}

void dropEvent(cl_event* event) {
    if (event == nullptr || *event == nullptr) return;
    clReleaseEvent(*event);
    *event = nullptr;
}

// Launches one kernel as a grid of pieces, each dimension split separately by its own limit: 2
// pieces in x, 1 in y and 3 in z make 6 enqueues. The pieces share one kernel object and differ in
// their group counts and in the shift passed as push constants.
ResultCode enqueuePieces(TransformApp* app, const ScheduledKernel& k, const KernelView& v, GroupCounts g,
                         EventChain* chain) {
    AxisUpload* upload = k.upload;
    const TransformConfig& c = app->configuration;
    uint64_t counts[3] = {g.x, g.y, g.z};
    GroupSplit split[3];
    for (int i = 0; i < 3; i++) split[i] = splitGroupCount(counts[i], c.maxGroupCount[i]);
    // Forces the first piece to write the block again; later pieces rewrite it only when their
    // shift differs.
    if (c.offsetsAtDispatch) upload->constantsChanged = 1;
    cl_command_queue queue = *c.queueRef;
    size_t local[3] = {v.groupSize[0], v.groupSize[1], v.groupSize[2]};
    for (uint64_t i = 0; i < split[0].pieces; i++)
        for (uint64_t j = 0; j < split[1].pieces; j++) {
            // Starts again at zero for each pair of x and y pieces, then grows by the groups
            // already launched along z.
            uint64_t zShift = 0;
            for (uint64_t l = 0; l < split[2].pieces; l++) {
                uint64_t piece[3] = {groupsInPiece(counts[0], split[0], i), groupsInPiece(counts[1], split[1], j),
                                     groupsInPiece(counts[2], split[2], l)};
                // Shifts count work groups, not work items: with 100 groups per piece, the third
                // piece in x (i = 2) starts at group 200.
                uint64_t shift[3] = {i * split[0].perPiece, j * split[1].perPiece, zShift};
                zShift += piece[2];
                // The block keeps its contents between launches, so it is rewritten only when the
                // shift moves or an offset may have changed.
                if (memcmp(shift, upload->lastShift, sizeof(shift)) != 0 || upload->constantsChanged) {
                    memcpy(upload->lastShift, shift, sizeof(shift));
                    writePushConstants(upload, shift, upload->pushConstantData);
                    upload->constantsChanged = 0;
                }
                // Set again for each piece. clSetKernelArg copies the push-constant block, so a
                // piece already enqueued keeps its own shift when the next one overwrites the
                // block.
                ResultCode result = setArguments(upload->kernel, kernelArguments(app, k, v));
                if (result != kResultSuccess) return result;
                size_t global[3];
                // OpenCL takes the global size in work items: 4 groups of 64 give 256.
                for (int d = 0; d < 3; d++) global[d] = piece[d] * local[d];
                result = enqueueChained(queue, upload->kernel, global, local, chain);
                if (result != kResultSuccess) return result;
            }
        }
    return kResultSuccess;
}

// Names the bound buffers by comparing pointers. Input and output are named only when they differ
// from the main buffer, so a shared buffer is printed as "buffer"; separate input and output with
// the same pointer print both lines.
void printRoles(const TransformApp* app, const AxisUpload* upload) {
    const TransformConfig& c = app->configuration;
    const char* verbs[2] = {"read", "write"};
    const cl_mem* bound[2] = {upload->boundInput, upload->boundOutput};
    for (int side = 0; side < 2; side++) {
        const cl_mem* b = bound[side];
        if (b == c.inputBuffer && c.inputBuffer != c.buffer) printf("%s: inputBuffer\n", verbs[side]);
        if (b == c.buffer) printf("%s: buffer\n", verbs[side]);
        if (b == app->dispatchTempBuffer && b != c.buffer) printf("%s: tempBuffer\n", verbs[side]);
        if (b == c.outputBuffer && c.outputBuffer != c.buffer) printf("%s: outputBuffer\n", verbs[side]);
    }
}

ResultCode launchKernel(TransformApp* app, const ScheduledKernel& k, EventChain* chain) {
    KernelView v = viewOf(k);
    if (k.upload->kernel == nullptr) return kResultPlanMissing;
    GroupCounts g = kernelGroupCounts(app, k);
    // Swapped before enqueuePieces splits the counts, so the limit of each dimension is applied to
    // the count actually launched in it.
    swapGroupCounts(&g, k.upload->state.groupIdSwap);
    ResultCode result = enqueuePieces(app, k, v, g, chain);
    if (result != kResultSuccess) return result;
    if (app->configuration.printKernelSource && k.upload->state.code != nullptr)
        printf("%s\n", k.upload->state.code);
    if (app->configuration.printBufferRoles) printRoles(app, k.upload);
    return kResultSuccess;
}
}  // namespace

// Counts the same flags that writePushConstants tests, and the two must change together. Two
// shifts and an input offset take 3 entries: 24 bytes with wide indexing, 12 without.
uint64_t pushConstantBlockBytes(const AxisUpload* upload) {
    const KernelGenState& st = upload->state;
    uint64_t entries = 0;
    for (int i = 0; i < 3; i++) entries += st.useWorkGroupShift[i] != 0;
    // The comparison makes any nonzero flag count as exactly one entry.
    entries += st.useInputOffset != 0;
    entries += st.useOutputOffset != 0;
    entries += st.useKernelOffset != 0;
    return entries * (st.wideIndexing ? 8 : 4);
}

// Fills the block in a fixed order: shifts x, y, z, then input, output and kernel offset. Unused
// entries are left out and leave no gap. `block` must have room for pushConstantBlockBytes(upload)
// bytes; the return value is the number written.
uint64_t writePushConstants(const AxisUpload* upload, const uint64_t shift[3], uint8_t* block) {
    const KernelGenState& st = upload->state;
    uint64_t entryBytes = st.wideIndexing ? 8 : 4;
    uint64_t written = 0;
    auto put = [&](uint64_t value) {
        if (entryBytes == 8) {
            memcpy(block + written, &value, 8);
        } else {
            // Keeps the low 32 bits, so without wide indexing each shift and element offset has to
            // stay below 2^32.
            uint32_t narrow = static_cast<uint32_t>(value);
            memcpy(block + written, &narrow, 4);
        }
        written += entryBytes;
    };
    for (int i = 0; i < 3; i++)
        if (st.useWorkGroupShift[i]) put(shift[i]);
    // Offsets are stored in bytes but passed in elements: 1024 bytes with 8-byte elements become
    // 128. The division drops any remainder.
    if (st.useInputOffset) put(upload->boundInputOffset / elementBytesOfType(st.inputBufferType));
    if (st.useOutputOffset) put(upload->boundOutputOffset / elementBytesOfType(st.outputBufferType));
    if (st.useKernelOffset) {
        uint64_t kernelBytes = st.convolutionHere ? static_cast<uint64_t>(st.kernelElementBytes) : 0;
        // The entry is written even when the kernel does no convolution, as a zero, because the
        // block's size already counts it. The test also avoids dividing by a zero element size.
        put(kernelBytes > 0 ? upload->boundKernelOffset / kernelBytes : 0);
    }
    return written;
}

// Runs one direction: check the arguments, merge them into the application, bind, then launch. It
// writes to the configuration, the uploads and the kernel objects, so two dispatches of one
// application must not overlap.
ResultCode dispatchDirection(TransformApp* app, int direction, const DispatchArgs* args) {
    if (app == nullptr) return kResultNoApp;
    if (args == nullptr || args->queue == nullptr) return kResultNoQueue;
    // Done before the remaining checks, so that a refused dispatch leaves the caller with a null
    // event and not an old value.
    if (args->event != nullptr) *args->event = nullptr;
    if (direction != kForward && direction != kInverse) return kResultInvalidDirection;
    TransformConfig& c = app->configuration;
    c.queueRef = args->queue;
    if (direction == kInverse) {
        // Tested before the plan pointer, so a direction that was switched off gets its own result
        // code and not the one for a missing plan.
        if (c.forwardOnly) return kResultInverseOfForwardOnly;
        if (app->inversePlan == nullptr) return kResultPlanMissing;
    } else {
        if (c.inverseOnly) return kResultForwardOfInverseOnly;
        if (app->forwardPlan == nullptr) return kResultPlanMissing;
    }
    if (!validWaitList(args)) return kResultEnqueueKernelFailed;
    // A record made without createTransformApp keeps its handles from here on.
    ResultCode result = keepCallerHandles(app);
    if (result != kResultSuccess) return result;
    // Precedes takeArgs, so refused offsets leave the application's buffers as they were.
    if ((result = checkDispatchOffsets(app, args)) != kResultSuccess) return result;
    TakenArgs taken = takeArgs(app, args);
    if ((result = validateBuffers(app)) != kResultSuccess) return result;
    markChanged(app, taken);

    // Every binding is chosen and every bound buffer's size checked before
    // the first kernel is enqueued.
    EventChain chain{static_cast<cl_uint>(args->eventWaitCount), args->eventWaitList, args->event};
    ScheduledKernel kernels[kMaxScheduledKernels];
    int count = scheduleKernels(app, direction, kernels);
    for (int i = 0; i < count; i++) bindBuffers(app, kernels[i], viewOf(kernels[i]));
    if ((result = checkBoundBufferSizes(app, kernels, count)) != kResultSuccess) return result;
    for (int i = 0; i < count; i++) {
        result = launchKernel(app, kernels[i], &chain);
        if (result != kResultSuccess) {
            // Kernels enqueued before the failure still run, but the caller gets no event for
            // them: an event beside an error could be mistaken for that of the last kernel.
            dropEvent(args->event);
            return result;
        }
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
