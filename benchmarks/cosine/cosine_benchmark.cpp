// spekt_cosine_benchmark: milliseconds per forward+inverse pair of batched 1-D single-precision
// cosine transforms of type II (forward REDFT10, inverse REDFT01; n * batch = 2^e reals in
// place), beside FFTW's REDFT10 + REDFT01 on the host, with the relative L2 error of one forward
// against FFTW in double precision.
//
//   build/spekt_cosine_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                                [-p pairs] [-t type] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "peer.h"
#include "spekt/spekt.h"

namespace {

struct Options {
    int device = 0;
    int exponent = 25;
    std::vector<int> lengths = {10, 14};
    uint64_t pairs = 10;
    uint64_t type = 2;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* flag = argv[i];
        const char* value = argv[i + 1];
        if (strcmp(flag, "-d") == 0) o->device = atoi(value);
        else if (strcmp(flag, "-e") == 0) o->exponent = atoi(value);
        else if (strcmp(flag, "-n") == 0) o->lengths = parseList(value);
        else if (strcmp(flag, "-p") == 0) o->pairs = strtoull(value, nullptr, 10);
        else if (strcmp(flag, "-t") == 0) o->type = strtoull(value, nullptr, 10);
        else if (strcmp(flag, "-threads") == 0) o->threads = atoi(value);
        else return false;
    }
    return argc % 2 == 1 && o->pairs > 0 && o->type >= 1 && o->type <= 4;
}

// FFTW's kind of the forward and of the inverse of a type.
fftw_r2r_kind forwardKind(uint64_t type) {
    static const fftw_r2r_kind kKinds[] = {FFTW_REDFT00, FFTW_REDFT10, FFTW_REDFT01, FFTW_REDFT11};
    return kKinds[type - 1];
}
fftw_r2r_kind inverseKind(uint64_t type) { return forwardKind(type == 2 ? 3 : type == 3 ? 2 : type); }

std::vector<double> reference(const std::vector<float>& reals, uint64_t n, uint64_t batch, uint64_t type) {
    std::vector<double> in(reals.begin(), reals.end()), out(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = forwardKind(type);
    fftw_plan plan = fftw_plan_many_r2r(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                        out.data(), nullptr, 1, length, &kind, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

double relativeL2Reals(const std::vector<float>& a, const std::vector<double>& b) {
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        diff += (a[i] - b[i]) * (long double)(a[i] - b[i]);
        norm += b[i] * (long double)b[i];
    }
    return a.size() == b.size() && norm > 0 ? (double)sqrtl(diff / norm) : INFINITY;
}

bool timedPairs(TransformApp* app, cl_command_queue queue, uint64_t count) {
    DispatchArgs args{};
    args.queue = &queue;
    for (uint64_t i = 0; i < count; i++)
        if (dispatchTransform(app, kForward, &args) != kResultSuccess ||
            dispatchTransform(app, kInverse, &args) != kResultSuccess)
            return false;
    return clFinish(queue) == CL_SUCCESS;
}

PeerRun runSpektCosine(const Device& d, uint64_t n, uint64_t batch, const Options& o,
                       const std::vector<float>& reals) {
    PeerRun run;
    uint64_t bytes = reals.size() * sizeof(float);
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    if (err != CL_SUCCESS) return run.failure = "buffer", run;
    clEnqueueWriteBuffer(d.queue, buffer, CL_TRUE, 0, bytes, reals.data(), 0, nullptr, nullptr);
    cl_device_id device = d.device;
    cl_context context = d.context;
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.cosineTransformType = o.type;
    c.deviceRef = &device;
    c.contextRef = &context;
    c.buffer = &buffer;
    c.bufferSizes = &bytes;
    TransformApp app{};
    ResultCode r = createTransformApp(&app, c);
    if (r != kResultSuccess) {
        clReleaseMemObject(buffer);
        return run.failure = resultCodeText(r), run;
    }
    cl_command_queue queue = d.queue;
    DispatchArgs args{};
    args.queue = &queue;
    if (dispatchTransform(&app, kForward, &args) == kResultSuccess) {
        std::vector<float> out(reals.size());
        clEnqueueReadBuffer(d.queue, buffer, CL_TRUE, 0, bytes, out.data(), 0, nullptr, nullptr);
        run.forwardError = relativeL2Reals(out, reference(reals, n, batch, o.type));
    }
    bool ok = timedPairs(&app, queue, 1);
    double start = secondsNow();
    ok = ok && timedPairs(&app, queue, o.pairs);
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(o.pairs);
    run.ok = ok;
    if (!ok) run.failure = "dispatch";
    destroyTransformApp(&app);
    clReleaseMemObject(buffer);
    return run;
}

PeerRun runFftwCosine(uint64_t n, uint64_t batch, const Options& o, const std::vector<float>& reals) {
    PeerRun run;
    fftwf_init_threads();
    fftwf_plan_with_nthreads(o.threads);
    fftwf_set_timelimit(20.0);
    std::vector<float> data(reals);
    int length = static_cast<int>(n);
    fftwf_r2r_kind forward = static_cast<fftwf_r2r_kind>(forwardKind(o.type));
    fftwf_r2r_kind inverse = static_cast<fftwf_r2r_kind>(inverseKind(o.type));
    fftwf_plan f = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                       data.data(), nullptr, 1, length, &forward, FFTW_MEASURE);
    fftwf_plan i = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                       data.data(), nullptr, 1, length, &inverse, FFTW_MEASURE);
    if (f == nullptr || i == nullptr) return run.failure = "plan", run;
    // Planning overwrote the data.
    std::copy(reals.begin(), reals.end(), data.begin());
    fftwf_execute(f);
    fftwf_execute(i);
    double start = secondsNow();
    for (uint64_t k = 0; k < o.pairs; k++) {
        fftwf_execute(f);
        fftwf_execute(i);
    }
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(o.pairs);
    run.ok = true;
    fftwf_destroy_plan(f);
    fftwf_destroy_plan(i);
    fftwf_cleanup_threads();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14] [-p pairs] [-t type] [-threads t]\n",
                argv[0]);
        return 1;
    }
    Device d;
    if (!openDevice(o.device, &d)) {
        fprintf(stderr, "no OpenCL device %d\n", o.device);
        return 1;
    }
    char name[256] = {0};
    clGetDeviceInfo(d.device, CL_DEVICE_NAME, sizeof(name) - 1, name, nullptr);
    uint64_t samples = uint64_t(1) << o.exponent;
    printf("device: %s; cosine type %llu; 2^%d single-precision reals per system; %llu timed pairs; FFTW %d "
           "threads\n",
           name, static_cast<unsigned long long>(o.type), o.exponent, static_cast<unsigned long long>(o.pairs),
           o.threads);
    std::vector<float> reals = randomValues(samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        printPeerRun(18, "Spekt cosine", runSpektCosine(d, n, batch, o, reals), true);
        printPeerRun(18, "FFTW r2r", runFftwCosine(n, batch, o, reals), false);
        fflush(stdout);
    }
    clReleaseCommandQueue(d.queue);
    clReleaseContext(d.context);
    return 0;
}
