// spekt_precision_benchmark: milliseconds per forward+inverse pair of one batched 1-D complex
// transform in every precision mode (n * batch = 2^e elements, in place; half only at the ends
// with a separate input buffer, since it widens the half values into single ones), so that a
// user sees what each digit costs. The accuracy of each mode is what the tests measure against
// FFTW's quadruple-precision interface.
//
//   build/spekt_precision_benchmark [-d device] [-n length] [-e exponent] [-p pairs]
#include <CL/cl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "peer.h"
#include "spekt/spekt.h"

namespace {

struct Options {
    int device = 0;
    uint64_t length = 4096;
    int exponent = 24;
    uint64_t pairs = 5;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* flag = argv[i];
        const char* value = argv[i + 1];
        if (strcmp(flag, "-d") == 0) o->device = atoi(value);
        else if (strcmp(flag, "-n") == 0) o->length = strtoull(value, nullptr, 10);
        else if (strcmp(flag, "-e") == 0) o->exponent = atoi(value);
        else if (strcmp(flag, "-p") == 0) o->pairs = strtoull(value, nullptr, 10);
        else return false;
    }
    return argc % 2 == 1 && o->pairs > 0 && o->length > 1 && (uint64_t(1) << o->exponent) >= o->length;
}

struct Mode {
    const char* name;
    uint64_t TransformConfig::*flag;  // null: single precision
    uint64_t realBytes;               // bytes of one stored real between the transforms
    bool halfEnds;                    // precisionHalf with precisionHalfMemoryOnly
};

const Mode kModes[] = {
    {"half", &TransformConfig::precisionHalf, 2, false},
    {"half memory only", &TransformConfig::precisionHalf, 4, true},
    {"single", nullptr, 4, false},
    {"double compute", &TransformConfig::precisionDoubleCompute, 4, false},
    {"double", &TransformConfig::precisionDouble, 8, false},
    {"double-double compute", &TransformConfig::precisionDoubleDoubleCompute, 8, false},
    {"double-double", &TransformConfig::precisionDoubleDouble, 16, false},
};

struct Buffers {
    cl_mem data = nullptr;
    cl_mem ends = nullptr;  // the half values of half memory only
    uint64_t dataBytes = 0, endsBytes = 0;
    ~Buffers() {
        if (data != nullptr) clReleaseMemObject(data);
        if (ends != nullptr) clReleaseMemObject(ends);
    }
};

// Zero-filled buffers: the timing does not depend on the values.
bool createBuffers(const Device& d, const Mode& m, uint64_t elements, Buffers* b) {
    cl_int err = CL_SUCCESS;
    b->dataBytes = 2 * elements * m.realBytes;
    std::vector<uint8_t> zeros(b->dataBytes, 0);
    b->data = clCreateBuffer(d.context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, b->dataBytes, zeros.data(), &err);
    if (err != CL_SUCCESS) return false;
    if (!m.halfEnds) return true;
    b->endsBytes = 2 * elements * 2;
    b->ends = clCreateBuffer(d.context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, b->endsBytes, zeros.data(), &err);
    return err == CL_SUCCESS;
}

TransformConfig configOf(const Mode& m, const Options& o, Device* d, Buffers* b) {
    TransformConfig c{};
    c.dimensionCount = 1;
    c.axisLength[0] = o.length;
    c.batchCount = (uint64_t(1) << o.exponent) / o.length;
    if (m.flag != nullptr) c.*m.flag = 1;
    c.deviceRef = &d->device;
    c.contextRef = &d->context;
    c.buffer = &b->data;
    c.bufferSizes = &b->dataBytes;
    c.normalizeInverse = 1;
    if (m.halfEnds) {
        c.precisionHalfMemoryOnly = 1;
        c.separateInputBuffer = 1;
        c.inverseToInputBuffer = 1;
        c.inputBuffer = &b->ends;
        c.inputBufferSizes = &b->endsBytes;
    }
    return c;
}

// One warm-up pair (PoCL builds a kernel's launch code at its first enqueue), then the timed ones.
void runMode(Device* d, const Mode& m, const Options& o) {
    Buffers b;
    const uint64_t elements = (uint64_t(1) << o.exponent) / o.length * o.length;
    if (!createBuffers(*d, m, elements, &b)) {
        printf("%-22s  buffer creation failed\n", m.name);
        return;
    }
    TransformApp app{};
    const double created = secondsNow();
    ResultCode r = createTransformApp(&app, configOf(m, o, d, &b));
    const double creation = secondsNow() - created;
    if (r != kResultSuccess) {
        printf("%-22s  creation failed: %u %s\n", m.name, r, resultCodeText(r));
        return;
    }
    bool ok = timedPairs(&app, d->queue, 1);
    const double start = secondsNow();
    ok = ok && timedPairs(&app, d->queue, o.pairs);
    const double ms = (secondsNow() - start) * 1000.0 / static_cast<double>(o.pairs);
    if (ok) printf("%-22s  %10.2f ms per pair   (creation %.1f s)\n", m.name, ms, creation);
    else printf("%-22s  dispatch failed\n", m.name);
    destroyTransformApp(&app);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "usage: %s [-d device] [-n length] [-e exponent] [-p pairs]\n", argv[0]);
        return 2;
    }
    Device d;
    if (!openDevice(o.device, &d)) {
        fprintf(stderr, "device %d cannot be opened\n", o.device);
        return 1;
    }
    printf("1-D N = %llu, batch %llu (2^%d elements), in place, %llu timed pairs\n",
           static_cast<unsigned long long>(o.length),
           static_cast<unsigned long long>((uint64_t(1) << o.exponent) / o.length), o.exponent,
           static_cast<unsigned long long>(o.pairs));
    for (const Mode& m : kModes) runMode(&d, m, o);
    closeDevice(&d);
    return 0;
}
