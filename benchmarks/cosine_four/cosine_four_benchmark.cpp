// spekt_cosine_four_benchmark: milliseconds per forward+inverse pair of batched 1-D
// single-precision cosine and sine transforms of type IV (n * batch = 2^e reals, in place),
// beside FFTW's REDFT11 and RODFT11 (each its own inverse) on the host in the same run, with the
// relative L2 error of one Spekt forward against FFTW in double precision.
//
//   build/spekt_cosine_four_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                                     [-p pairs] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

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
    uint64_t pairs = 5;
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
        else if (strcmp(flag, "-threads") == 0) o->threads = atoi(value);
        else return false;
    }
    return argc % 2 == 1 && o->pairs > 0;
}

fftw_r2r_kind kindOf(bool sine) { return sine ? FFTW_RODFT11 : FFTW_REDFT11; }

// FFTW's double-precision transform of the rows.
std::vector<double> reference(const std::vector<float>& reals, uint64_t n, uint64_t batch, bool sine) {
    std::vector<double> in(reals.begin(), reals.end()), out(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = kindOf(sine);
    fftw_plan plan = fftw_plan_many_r2r(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                        out.data(), nullptr, 1, length, &kind, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

double relativeL2Reals(const std::vector<float>& a, const std::vector<double>& b) {
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        diff += (a[i] - b[i]) * static_cast<long double>(a[i] - b[i]);
        norm += b[i] * static_cast<long double>(b[i]);
    }
    return static_cast<double>(norm > 0 ? sqrtl(diff / norm) : sqrtl(diff));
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

PeerRun runSpekt(const Device& d, uint64_t n, uint64_t batch, uint64_t pairs, bool sine,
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
    if (sine) c.sineTransformType = 4;
    else c.cosineTransformType = 4;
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
        run.forwardError = relativeL2Reals(out, reference(reals, n, batch, sine));
    }
    bool ok = timedPairs(&app, queue, 1);
    double start = secondsNow();
    ok = ok && timedPairs(&app, queue, pairs);
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(pairs);
    run.ok = ok;
    if (!ok) run.failure = "dispatch";
    destroyTransformApp(&app);
    clReleaseMemObject(buffer);
    return run;
}

PeerRun runFftw(uint64_t n, uint64_t batch, uint64_t pairs, bool sine, const std::vector<float>& reals,
                int threads) {
    PeerRun run;
    fftwf_init_threads();
    fftwf_plan_with_nthreads(threads);
    fftwf_set_timelimit(20.0);
    std::vector<float> data(reals.size());
    int length = static_cast<int>(n);
    fftw_r2r_kind kind = kindOf(sine);
    fftwf_plan plan = fftwf_plan_many_r2r(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, length,
                                          data.data(), nullptr, 1, length, &kind, FFTW_MEASURE);
    if (plan == nullptr) return run.failure = "plan", run;
    // Planning overwrote the data; copied in after it.
    std::copy(reals.begin(), reals.end(), data.begin());
    fftwf_execute(plan);
    fftwf_execute(plan);
    double start = secondsNow();
    for (uint64_t i = 0; i < pairs; i++) {
        fftwf_execute(plan);
        fftwf_execute(plan);
    }
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(pairs);
    run.ok = true;
    fftwf_destroy_plan(plan);
    fftwf_cleanup_threads();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14] [-p pairs] [-threads t]\n", argv[0]);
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
    printf("device: %s; 2^%d single-precision reals per system; %llu timed pairs; FFTW %d threads\n", name,
           o.exponent, static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> reals = randomValues(samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        std::vector<float> rows(reals.begin(), reals.begin() + static_cast<long>(n * batch));
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        printPeerRun(16, "Spekt DCT-IV", runSpekt(d, n, batch, o.pairs, false, rows), true);
        printPeerRun(16, "FFTW REDFT11", runFftw(n, batch, o.pairs, false, rows, o.threads), false);
        printPeerRun(16, "Spekt DST-IV", runSpekt(d, n, batch, o.pairs, true, rows), true);
        printPeerRun(16, "FFTW RODFT11", runFftw(n, batch, o.pairs, true, rows, o.threads), false);
        fflush(stdout);
    }
    clReleaseCommandQueue(d.queue);
    clReleaseContext(d.context);
    return 0;
}
