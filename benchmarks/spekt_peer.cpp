// Spekt through its public interface only, with the device's defaults.
#include <cstring>

#include "peer.h"
#include "spekt/spekt.h"

namespace {

// Holds the variables that a configuration points to, so it must outlive each creation that reads
// that configuration.
struct SpektSetup {
    cl_device_id device;
    cl_context context;
    cl_mem buffer = nullptr;
    uint64_t bytes = 0;
};

// The result points into *s and copies none of it: s->buffer and s->bytes are read when the
// application is created.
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

}  // namespace

PeerRun runSpekt(const Device& d, const BenchSystem& s) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = s.n;
    c.batchCount = s.batch;
    std::vector<float> forward;
    // The forward spectrum is requested only when there is a reference. It stays empty if the
    // dispatch or the read-back fails, and then no error is computed.
    PeerRun run = runSpektConfig(d, c, *s.input, s.pairs, s.reference != nullptr ? &forward : nullptr);
    if (!forward.empty()) run.forwardError = relativeL2(forward, *s.reference);
    return run;
}

// Creates the application three times: timed from source, untimed to obtain the image, and timed
// from that image. A failed timed creation is recorded as -1.
CreationTimes timeSpektCreation(const Device& d, uint64_t n, uint64_t batch) {
    CreationTimes t;
    SpektSetup setup{d.device, d.context};
    // A single-precision complex element takes 8 bytes: n = 2^20 with batch 128 needs 2^30 bytes.
    setup.bytes = n * batch * 8;
    cl_int err = CL_SUCCESS;
    setup.buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, setup.bytes, nullptr, &err);
    if (err != CL_SUCCESS) return t;
    TransformConfig c = configOf(&setup, n, batch);
    TransformApp app{};
    double start = secondsNow();
    ResultCode r = createTransformApp(&app, c);
    t.compiled = r == kResultSuccess ? secondsNow() - start : -1;
    // Leaves the record zero-filled, which the next createTransformApp requires.
    destroyTransformApp(&app);

    // Saving has its own creation, so the compiled time doesn't include building the image.
    c.saveImage = 1;
    std::vector<unsigned char> image;
    if (createTransformApp(&app, c) == kResultSuccess) {
        const unsigned char* bytes = static_cast<const unsigned char*>(app.imageData);
        // The library owns imageData and frees it in destroyTransformApp, so the bytes are copied
        // first.
        image.assign(bytes, bytes + app.imageBytes);
    }
    destroyTransformApp(&app);
    if (!image.empty()) {
        // saveImage must be cleared, since creation refuses it together with loadImage.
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
