// spekt_prime_benchmark: what a prime length costs. For prime lengths and
// the radix lengths next to them, single precision, batched to 2^25
// elements, milliseconds per forward+inverse pair of the library on one
// device and of FFTW (single precision, one thread, FFTW_ESTIMATE, or with
// -M 1 FFTW_MEASURE, whose planning takes minutes) on the host, in the same
// run. A developer tool; the test suite never times.
//
//   build/spekt_prime_benchmark [-d device] [-N pairs] [-X length] [-M 1]
#include <fftw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu_session.h"
#include "spekt/spekt.h"
#include "timing.h"

namespace {

constexpr uint64_t kElements = uint64_t(1) << 25;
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

// Milliseconds per pair of the library, or a negative result code.
double libraryPair(GpuSession* s, uint64_t n, uint64_t pairs, ResultCode* result) {
    uint64_t batch = kElements / n;
    uint64_t bytes = batch * n * 2 * sizeof(float);
    cl_int err = CL_SUCCESS;
    cl_mem buffer = clCreateBuffer(s->context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
    std::vector<float> zeros(2 * n * 64, 0.0f);
    for (uint64_t at = 0; at < bytes; at += zeros.size() * sizeof(float))
        clEnqueueWriteBuffer(s->queue, buffer, CL_TRUE, at, std::min<uint64_t>(bytes - at, zeros.size() * 4),
                             zeros.data(), 0, nullptr, nullptr);
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = n;
    c.batchCount = batch;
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
        *result = timeTransformPairs(s, &app, &args, pairs, &ms);
    }
    destroyTransformApp(&app);
    clReleaseMemObject(buffer);
    return ms;
}

double fftwPair(uint64_t n, uint64_t pairs, unsigned flags) {
    int length = (int)n;
    int batch = (int)(kElements / n);
    fftwf_complex* data = fftwf_alloc_complex((size_t)n * (size_t)batch);
    fftwf_plan forward = fftwf_plan_many_dft(1, &length, batch, data, nullptr, 1, length, data, nullptr, 1, length,
                                             FFTW_FORWARD, flags);
    fftwf_plan inverse = fftwf_plan_many_dft(1, &length, batch, data, nullptr, 1, length, data, nullptr, 1, length,
                                             FFTW_BACKWARD, flags);
    // Planning with FFTW_MEASURE overwrites the array.
    memset(data, 0, sizeof(fftwf_complex) * n * (size_t)batch);
    auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < pairs; i++) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(data);
    return ms / (double)pairs;
}

}  // namespace

int main(int argc, char** argv) {
    GpuSession session{};
    uint64_t pairs = 10, only = 0, measure = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "-d") == 0) session.deviceIndex = strtoull(argv[i + 1], nullptr, 0);
        if (strcmp(argv[i], "-N") == 0) pairs = strtoull(argv[i + 1], nullptr, 0);
        if (strcmp(argv[i], "-X") == 0) only = strtoull(argv[i + 1], nullptr, 0);
        if (strcmp(argv[i], "-M") == 0) measure = strtoull(argv[i + 1], nullptr, 0);
    }
    if (!openSession(&session)) {
        fprintf(stderr, "no OpenCL device %llu\n", (unsigned long long)session.deviceIndex);
        return 1;
    }
    printf("%8s %10s %14s %14s (%s)\n", "N", "batch", "spekt ms/pair", "fftw ms/pair",
           measure ? "FFTW_MEASURE" : "FFTW_ESTIMATE");
    for (uint64_t n : kLengths) {
        if (only != 0 && n != only) continue;
        ResultCode result = 0;
        double ms = libraryPair(&session, n, pairs, &result);
        double reference = fftwPair(n, pairs > 2 ? 2 : pairs, measure ? FFTW_MEASURE : FFTW_ESTIMATE);
        if (result == kResultSuccess)
            printf("%8llu %10llu %14.2f %14.2f\n", (unsigned long long)n, (unsigned long long)(kElements / n), ms,
                   reference);
        else
            printf("%8llu %10llu %14s %14.2f   (result %u: %s)\n", (unsigned long long)n,
                   (unsigned long long)(kElements / n), "-", reference, result, resultCodeText(result));
        fflush(stdout);
    }
    clReleaseCommandQueue(session.queue);
    clReleaseContext(session.context);
    return 0;
}
