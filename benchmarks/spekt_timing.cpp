// Timing of a Spekt application the benchmark configured: its buffer, one checked forward, one
// warm-up pair (PoCL builds a kernel's launch code at its first enqueue), then the timed pairs.
#include "peer.h"

// Dispatches only enqueue kernels, so the closing clFinish is what makes a caller's clock cover
// the work of all pairs. Stops at the first dispatch that fails, without waiting for what is
// already queued.
bool timedPairs(TransformApp* app, cl_command_queue queue, uint64_t count) {
    DispatchArgs args{};
    args.queue = &queue;
    for (uint64_t i = 0; i < count; i++)
        if (dispatchTransform(app, kForward, &args) != kResultSuccess ||
            dispatchTransform(app, kInverse, &args) != kResultSuccess)
            return false;
    return clFinish(queue) == CL_SUCCESS;
}

namespace {

// With a non-null forward, one extra forward runs first and its spectrum is read back. The pairs
// then carry on from whatever the buffer holds, since only the time matters from there.
PeerRun timeApp(TransformApp* app, const Device& d, cl_mem buffer, uint64_t bytes, uint64_t pairs,
                std::vector<float>* forward) {
    PeerRun run;
    cl_command_queue queue = d.queue;
    DispatchArgs args{};
    args.queue = &queue;
    if (forward != nullptr && dispatchTransform(app, kForward, &args) == kResultSuccess) {
        forward->resize(bytes / sizeof(float));
        // The blocking read also waits for the forward on this in-order queue. On failure the
        // vector is emptied, which tells the caller that there is no spectrum to compare.
        if (clEnqueueReadBuffer(queue, buffer, CL_TRUE, 0, bytes, forward->data(), 0, nullptr, nullptr) !=
            CL_SUCCESS)
            forward->clear();
    }
    // Ends with clFinish, so no warm-up work runs into the timed interval.
    bool ok = timedPairs(app, queue, 1);
    double start = secondsNow();
    ok = ok && timedPairs(app, queue, pairs);
    // Also computed after a failure, so it means something only when run.ok is set. pairs must not
    // be 0.
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(pairs);
    run.ok = ok;
    if (!ok) run.failure = "dispatch";
    return run;
}

}  // namespace

// Takes the configuration by value and fills in device, context, buffer and size itself, so
// callers set only the shape and kind of transform. values must fill the whole layout, padding
// included, because its size becomes the buffer size.
PeerRun runSpektConfig(const Device& d, TransformConfig c, const std::vector<float>& values, uint64_t pairs,
                       std::vector<float>* forward) {
    PeerRun run;
    uint64_t bytes = values.size() * sizeof(float);
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    if (err != CL_SUCCESS) return run.failure = "buffer", run;
    clEnqueueWriteBuffer(d.queue, buffer, CL_TRUE, 0, bytes, values.data(), 0, nullptr, nullptr);
    cl_device_id device = d.device;
    cl_context context = d.context;
    // These pointers refer to locals of this function, which live until the application is
    // destroyed below.
    c.deviceRef = &device;
    c.contextRef = &context;
    c.buffer = &buffer;
    c.bufferSizes = &bytes;
    TransformApp app{};
    ResultCode r = createTransformApp(&app, c);
    if (r == kResultSuccess) run = timeApp(&app, d, buffer, bytes, pairs, forward);
    else run.failure = resultCodeText(r);
    // Also reached after a failed creation, which leaves the record zero-filled, so this call then
    // does nothing.
    destroyTransformApp(&app);
    clReleaseMemObject(buffer);
    return run;
}
