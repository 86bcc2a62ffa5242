// spekt_prime_benchmark: what a prime length costs. For prime lengths and
// the radix lengths next to them, in single (-P 0, the default) or double
// precision (-P 1), batched to 2^25 elements (-E sets the power of two),
// milliseconds per forward+inverse pair of the library on one device and of
// FFTW (the same precision, one thread, FFTW_ESTIMATE, or with -M 1
// FFTW_MEASURE, whose planning takes minutes) on the host, in the same run.
// A developer tool; the test suite never times.
//
//   build/spekt_prime_benchmark [-d device] [-N pairs] [-X length] [-M 1] [-P 0|1] [-E log2 elements]
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu_session.h"
#include "spekt/spekt.h"
#include "timing.h"

namespace {

constexpr uint64_t kDefaultElementsLog2 = 25;
const uint64_t kLengths[] = {16, 17, 96, 97, 1008, 1009, 4096, 4099, 65536, 65537};

bool openSession(GpuSession* s) {
    bool found = false;
    if (selectDevice(openclDeviceQueries(), s, &found) != kResultSuccess || !found) return false;
    cl_int err = CL_SUCCESS;
    s->context = clCreateContext(nullptr, 1, &s->device, nullptr, nullptr, &err);
    if (err != CL_SUCCESS) return false;
    s->queue = clCreateCommandQueue(s->context, s->device, 0, &err);
    return err == CL_SUCCESS;
}

struct Run {
    uint64_t elements;  // per system, the batch fills it
    uint64_t pairs;
    bool doublePrecision;
    uint64_t realBytes() const { return doublePrecision ? sizeof(double) : sizeof(float); }
};

// Milliseconds per pair of the library (negative when the creation or a
// dispatch failed, with its code in `result`).
double libraryPair(GpuSession* s, const Run& run, uint64_t n, ResultCode* result) {
    uint64_t batch = run.elements / n;
    uint64_t bytes = batch * n * 2 * run.realBytes();
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(s->context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    std::vector<uint8_t> zeros(2 * n * 64 * run.realBytes(), 0);
    for (uint64_t at = 0; at < bytes; at += zeros.size())
        clEnqueueWriteBuffer(s->queue, buffer, CL_TRUE, at, std::min<uint64_t>(bytes - at, zeros.size()),
                             zeros.data(), 0, nullptr, nullptr);
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
    c.precisionDouble = run.doublePrecision;
    c.deviceRef = &s->device;
    c.contextRef = &s->context;
    c.buffer = &buffer;
    c.bufferSizes = &bytes;
    TransformApp app{};
    double ms = -1;
    *result = createTransformApp(&app, c);
    if (*result == kResultSuccess) {
        DispatchArgs args{};
        timeTransformPairs(s, &app, &args, 1, &ms);  // warm-up
        *result = timeTransformPairs(s, &app, &args, run.pairs, &ms);
    }
    destroyTransformApp(&app);
    clReleaseMemObject(buffer);
    return ms;
}

// FFTW's interface in one precision.
struct FftwSingle {
    using Data = fftwf_complex;
    using Plan = fftwf_plan;
    static constexpr auto alloc = fftwf_alloc_complex;
    static constexpr auto plan = fftwf_plan_many_dft;
    static constexpr auto execute = fftwf_execute;
    static constexpr auto destroy = fftwf_destroy_plan;
    static constexpr auto release = fftwf_free;
};
struct FftwDouble {
    using Data = fftw_complex;
    using Plan = fftw_plan;
    static constexpr auto alloc = fftw_alloc_complex;
    static constexpr auto plan = fftw_plan_many_dft;
    static constexpr auto execute = fftw_execute;
    static constexpr auto destroy = fftw_destroy_plan;
    static constexpr auto release = fftw_free;
};

template <class Fftw>
double fftwPairWith(uint64_t n, uint64_t batch, uint64_t pairs, unsigned flags) {
    int length = (int)n;
    int count = (int)batch;
    typename Fftw::Data* data = Fftw::alloc((size_t)n * batch);
    typename Fftw::Plan forward =
        Fftw::plan(1, &length, count, data, nullptr, 1, length, data, nullptr, 1, length, FFTW_FORWARD, flags);
    typename Fftw::Plan inverse =
        Fftw::plan(1, &length, count, data, nullptr, 1, length, data, nullptr, 1, length, FFTW_BACKWARD, flags);
    // Planning with FFTW_MEASURE overwrites the array.
    memset(data, 0, sizeof(typename Fftw::Data) * n * batch);
    auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < pairs; i++) {
        Fftw::execute(forward);
        Fftw::execute(inverse);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Fftw::destroy(forward);
    Fftw::destroy(inverse);
    Fftw::release(data);
    return ms / (double)pairs;
}

double fftwPair(const Run& run, uint64_t n, unsigned flags) {
    uint64_t pairs = std::min<uint64_t>(run.pairs, 2);
    uint64_t batch = run.elements / n;
    return run.doublePrecision ? fftwPairWith<FftwDouble>(n, batch, pairs, flags)
                               : fftwPairWith<FftwSingle>(n, batch, pairs, flags);
}

}  // namespace

int main(int argc, char** argv) {
    GpuSession session{};
    uint64_t only = 0, measure = 0, log2Elements = kDefaultElementsLog2;
    Run run{0, 10, false};
    for (int i = 1; i + 1 < argc; i += 2) {
        uint64_t value = strtoull(argv[i + 1], nullptr, 0);
        if (strcmp(argv[i], "-d") == 0) session.deviceIndex = value;
        if (strcmp(argv[i], "-N") == 0) run.pairs = value;
        if (strcmp(argv[i], "-X") == 0) only = value;
        if (strcmp(argv[i], "-M") == 0) measure = value;
        if (strcmp(argv[i], "-P") == 0) run.doublePrecision = value != 0;
        if (strcmp(argv[i], "-E") == 0) log2Elements = value;
    }
    run.elements = uint64_t(1) << std::min<uint64_t>(log2Elements, 30);
    if (!openSession(&session)) {
        fprintf(stderr, "no OpenCL device %llu\n", (unsigned long long)session.deviceIndex);
        return 1;
    }
    printf("%8s %10s %14s %14s (%s, %s, 2^%llu elements)\n", "N", "batch", "spekt ms/pair", "fftw ms/pair",
           run.doublePrecision ? "double" : "single", measure ? "FFTW_MEASURE" : "FFTW_ESTIMATE",
           (unsigned long long)log2Elements);
    for (uint64_t n : kLengths) {
        if (only != 0 && n != only) continue;
        ResultCode result = 0;
        double ms = libraryPair(&session, run, n, &result);
        double reference = fftwPair(run, n, measure ? FFTW_MEASURE : FFTW_ESTIMATE);
        unsigned long long batch = run.elements / n;
        if (result == kResultSuccess)
            printf("%8llu %10llu %14.2f %14.2f\n", (unsigned long long)n, batch, ms, reference);
        else
            printf("%8llu %10llu %14s %14.2f   (result %u: %s)\n", (unsigned long long)n, batch, "-", reference,
                   result, resultCodeText(result));
        fflush(stdout);
    }
    clReleaseCommandQueue(session.queue);
    clReleaseContext(session.context);
    return 0;
}
