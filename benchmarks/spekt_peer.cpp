// Spekt through its public interface only, with the device's defaults.
#include <cstring>

#include "peer.h"
#include "spekt/spekt.h"

namespace {

struct SpektSetup {
    cl_device_id device;
    cl_context context;
    cl_mem buffer = nullptr;
    uint64_t bytes = 0;
};

TransformConfig configOf(SpektSetup* s, uint64_t n, uint64_t batch) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.deviceRef = &s->device;
    c.contextRef = &s->context;
    c.bufferSizes = &s->bytes;
    c.buffer = &s->buffer;
    return c;
}

bool pairs(TransformApp* app, cl_command_queue queue, uint64_t count) {
    DispatchArgs args{};
    args.queue = &queue;
    for (uint64_t i = 0; i < count; i++)
        if (dispatchTransform(app, kForward, &args) != kResultSuccess ||
            dispatchTransform(app, kInverse, &args) != kResultSuccess)
            return false;
    return clFinish(queue) == CL_SUCCESS;
}

}  // namespace

PeerRun runSpekt(const Device& d, const BenchSystem& s) {
    PeerRun run;
    SpektSetup setup{d.device, d.context};
    setup.bytes = s.n * s.batch * 8;
    cl_int err = CL_SUCCESS;
    setup.buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, setup.bytes, nullptr, &err);
    if (err != CL_SUCCESS) return run.failure = "buffer", run;
    clEnqueueWriteBuffer(d.queue, setup.buffer, CL_TRUE, 0, setup.bytes, s.input->data(), 0, nullptr, nullptr);
    TransformApp app{};
    ResultCode r = createTransformApp(&app, configOf(&setup, s.n, s.batch));
    if (r != kResultSuccess) {
        clReleaseMemObject(setup.buffer);
        return run.failure = resultCodeText(r), run;
    }
    DispatchArgs args{};
    cl_command_queue queue = d.queue;
    args.queue = &queue;
    if (s.reference != nullptr && dispatchTransform(&app, kForward, &args) == kResultSuccess) {
        std::vector<float> out(s.n * s.batch * 2);
        clEnqueueReadBuffer(d.queue, setup.buffer, CL_TRUE, 0, setup.bytes, out.data(), 0, nullptr, nullptr);
        run.forwardError = relativeL2(out, *s.reference);
    }
    bool ok = pairs(&app, queue, 1);
    double start = secondsNow();
    ok = ok && pairs(&app, queue, s.pairs);
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(s.pairs);
    run.ok = ok;
    if (!ok) run.failure = "dispatch";
    destroyTransformApp(&app);
    clReleaseMemObject(setup.buffer);
    return run;
}

CreationTimes timeSpektCreation(const Device& d, uint64_t n, uint64_t batch) {
    CreationTimes t;
    SpektSetup setup{d.device, d.context};
    setup.bytes = n * batch * 8;
    cl_int err = CL_SUCCESS;
    setup.buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, setup.bytes, nullptr, &err);
    if (err != CL_SUCCESS) return t;
    TransformConfig c = configOf(&setup, n, batch);
    TransformApp app{};
    double start = secondsNow();
    ResultCode r = createTransformApp(&app, c);
    t.compiled = r == kResultSuccess ? secondsNow() - start : -1;
    destroyTransformApp(&app);

    c.saveImage = 1;
    std::vector<unsigned char> image;
    if (createTransformApp(&app, c) == kResultSuccess) {
        const unsigned char* bytes = static_cast<const unsigned char*>(app.imageData);
        image.assign(bytes, bytes + app.imageBytes);
    }
    destroyTransformApp(&app);
    if (!image.empty()) {
        c.saveImage = 0;
        c.loadImage = 1;
        c.imageData = image.data();
        c.imageSize = image.size();
        t.imageBytes = image.size();
        start = secondsNow();
        r = createTransformApp(&app, c);
        t.fromImage = r == kResultSuccess ? secondsNow() - start : -1;
        destroyTransformApp(&app);
    }
    clReleaseMemObject(setup.buffer);
    return t;
}
