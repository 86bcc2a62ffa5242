// spekt_real_benchmark: milliseconds per forward+inverse pair of batched 1-D single-precision
// real-to-complex and complex-to-real transforms (n * batch = 2^e real samples, in place with
// rows of 2 (n/2 + 1) reals), beside Spekt's complex transform of the same element count (2^e
// complex values) and FFTW's r2c/c2r on the host, with the relative L2 error of one real forward
// against FFTW in double precision.
//
//   build/spekt_real_benchmark [-d device] [-e exponent] [-n log2 lengths, comma separated]
//                              [-p pairs] [-threads t]
#include <CL/cl.h>
#include <fftw3.h>

#include <algorithm>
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
    int exponent = 26;
    std::vector<int> lengths = {10, 14, 20};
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

// The reals in rows of 2 (n/2 + 1), as the in-place real transform keeps them.
std::vector<float> paddedRows(const std::vector<float>& reals, uint64_t n, uint64_t batch) {
    uint64_t row = 2 * (n / 2 + 1);
    std::vector<float> padded(row * batch, 0.0f);
    for (uint64_t b = 0; b < batch; b++) memcpy(&padded[b * row], &reals[b * n], n * sizeof(float));
    return padded;
}

// FFTW's double-precision r2c of the reals, interleaved, rows of n/2 + 1.
std::vector<double> realReference(const std::vector<float>& reals, uint64_t n, uint64_t batch) {
    std::vector<double> in(reals.begin(), reals.end());
    std::vector<double> out(2 * (n / 2 + 1) * batch);
    int length = static_cast<int>(n);
    int half = static_cast<int>(n / 2 + 1);
    fftw_plan plan = fftw_plan_many_dft_r2c(1, &length, static_cast<int>(batch), in.data(), nullptr, 1, length,
                                            reinterpret_cast<fftw_complex*>(out.data()), nullptr, 1, half,
                                            FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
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

PeerRun runSpektReal(const Device& d, uint64_t n, uint64_t batch, uint64_t pairs, const std::vector<float>& reals) {
    PeerRun run;
    std::vector<float> padded = paddedRows(reals, n, batch);
    uint64_t bytes = padded.size() * sizeof(float);
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(d.context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    if (err != CL_SUCCESS) return run.failure = "buffer", run;
    clEnqueueWriteBuffer(d.queue, buffer, CL_TRUE, 0, bytes, padded.data(), 0, nullptr, nullptr);
    cl_device_id device = d.device;
    cl_context context = d.context;
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.realToComplex = 1;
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
        std::vector<float> out(padded.size());
        clEnqueueReadBuffer(d.queue, buffer, CL_TRUE, 0, bytes, out.data(), 0, nullptr, nullptr);
        run.forwardError = relativeL2(out, realReference(reals, n, batch));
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

PeerRun runFftwReal(uint64_t n, uint64_t batch, uint64_t pairs, const std::vector<float>& reals, int threads) {
    PeerRun run;
    fftwf_init_threads();
    fftwf_plan_with_nthreads(threads);
    fftwf_set_timelimit(20.0);
    std::vector<float> data = paddedRows(reals, n, batch);
    int length = static_cast<int>(n);
    int row = static_cast<int>(2 * (n / 2 + 1));
    fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(data.data());
    fftwf_plan forward = fftwf_plan_many_dft_r2c(1, &length, static_cast<int>(batch), data.data(), nullptr, 1, row,
                                                 spectrum, nullptr, 1, row / 2, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_many_dft_c2r(1, &length, static_cast<int>(batch), spectrum, nullptr, 1, row / 2,
                                                 data.data(), nullptr, 1, row, FFTW_MEASURE);
    if (forward == nullptr || inverse == nullptr) return run.failure = "plan", run;
    // Planning overwrote the data; copied back into the same array the plans hold.
    std::vector<float> padded = paddedRows(reals, n, batch);
    std::copy(padded.begin(), padded.end(), data.begin());
    fftwf_execute(forward);
    fftwf_execute(inverse);
    double start = secondsNow();
    for (uint64_t i = 0; i < pairs; i++) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
    }
    run.msPerPair = (secondsNow() - start) * 1000.0 / static_cast<double>(pairs);
    run.ok = true;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_cleanup_threads();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-e exponent] [-n 10,14,20] [-p pairs] [-threads t]\n", argv[0]);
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
    printf("device: %s; 2^%d single-precision real samples per system; %llu timed pairs; FFTW %d threads\n", name,
           o.exponent, static_cast<unsigned long long>(o.pairs), o.threads);
    std::vector<float> reals = randomValues(samples);
    std::vector<float> complexValues = randomValues(2 * samples);
    for (int lg : o.lengths) {
        uint64_t n = uint64_t(1) << lg;
        uint64_t batch = samples / n > 0 ? samples / n : 1;
        printf("N = 2^%d, batch %llu\n", lg, static_cast<unsigned long long>(batch));
        PeerRun real = runSpektReal(d, n, batch, o.pairs, reals);
        printPeerRun(14, "Spekt real", real, true);
        BenchSystem complexSystem{n, batch, o.pairs, &complexValues, nullptr};
        PeerRun complex = runSpekt(d, complexSystem);
        printPeerRun(14, "Spekt complex", complex, false);
        if (real.ok && complex.ok) printf("  real / complex %.2f\n", real.msPerPair / complex.msPerPair);
        printPeerRun(14, "FFTW r2c/c2r", runFftwReal(n, batch, o.pairs, reals, o.threads), false);
        fflush(stdout);
    }
    clReleaseCommandQueue(d.queue);
    clReleaseContext(d.context);
    return 0;
}
