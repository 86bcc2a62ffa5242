/*
 * Supplies what the peer benchmarks share, from choosing a device to printing a result line.
 * randomValues makes the input, fftwDoubleForward turns it into a reference spectrum, and the
 * relativeL2 functions reduce a measured result and its reference to one number, which reaches
 * printPeerRun inside a PeerRun. The functions share no variables; openDevice hands its OpenCL
 * handles to the caller through Device.
 */
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "peer.h"

// The steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two calls mean anything.
double secondsNow() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Compares the common prefix when the sizes differ, and falls back to the absolute error when the
// reference is all zero. Result {3, 5} against reference {3, 4} gives sqrt(1 / 25) = 0.2.
double relativeL2(const std::vector<float>& result, const std::vector<double>& reference) {
    double diff = 0, norm = 0;
    for (size_t i = 0; i < result.size() && i < reference.size(); i++) {
        double d = result[i] - reference[i];
        diff += d * d;
        norm += reference[i] * reference[i];
    }
    return norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff);
}

double relativeL2Reals(const std::vector<float>& result, const std::vector<double>& reference) {
    long double diff = 0, norm = 0;
    for (size_t i = 0; i < result.size() && i < reference.size(); i++) {
        long double d = result[i] - reference[i];
        diff += d * d;
        norm += reference[i] * static_cast<long double>(reference[i]);
    }
    if (result.size() != reference.size()) return INFINITY;
    return static_cast<double>(norm > 0 ? sqrtl(diff / norm) : sqrtl(diff));
}

std::vector<double> fftwDoubleForward(const std::vector<float>& input, uint64_t n, uint64_t batch) {
    std::vector<double> data(input.begin(), input.end());
    int length = static_cast<int>(n);
    fftw_complex* p = reinterpret_cast<fftw_complex*>(data.data());
    // An estimate plan leaves the arrays untouched, so the data can be in place before planning.
    // Stride 1 and distance n describe rows packed end to end.
    fftw_plan plan = fftw_plan_many_dft(1, &length, static_cast<int>(batch), p, nullptr, 1, length, p, nullptr, 1,
                                        length, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return data;
}

std::vector<int> parseList(const char* text) {
    std::vector<int> values;
    // atoi stops at the comma: "10,14" yields 10, then p moves past the comma and yields 14. An
    // empty text gives an empty list, and a trailing comma adds no value.
    for (const char* p = text; *p != '\0';) {
        values.push_back(atoi(p));
        const char* comma = strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return values;
}

bool openDevice(int index, Device* d) {
    cl_platform_id platforms[16];
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(16, platforms, &platformCount) != CL_SUCCESS) return false;
    int seen = 0;
    for (cl_uint p = 0; p < platformCount && p < 16; p++) {
        cl_device_id devices[16];
        cl_uint count = 0;
        // A platform without devices reports an error here and is passed over without using up an
        // index.
        if (clGetDeviceIDs(platforms[p], CL_DEVICE_TYPE_ALL, 16, devices, &count) != CL_SUCCESS) continue;
        // The loop header advances seen for skipped devices too, so the index runs on across
        // platforms: after a first platform with two devices, index 2 is the first device of the
        // second.
        for (cl_uint k = 0; k < count && k < 16; k++, seen++) {
            if (seen != index) continue;
            cl_int err = CL_SUCCESS;
            d->device = devices[k];
            d->context = clCreateContext(nullptr, 1, &d->device, nullptr, nullptr, &err);
            if (err != CL_SUCCESS) return false;
            d->queue = clCreateCommandQueue(d->context, d->device, 0, &err);
            return err == CL_SUCCESS;
        }
    }
    return false;
}

std::vector<float> randomValues(uint64_t count) {
    std::vector<float> v(count);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& x : v) x = uniform(gen);
    return v;
}

void printPeerRun(int width, const char* name, const PeerRun& r, bool checked) {
    if (!r.ok)
        printf("  %-*s failed: %s\n", width, name, r.failure);
    else if (checked)
        printf("  %-*s %10.3f ms/pair  forward error %.2e\n", width, name, r.msPerPair, r.forwardError);
    else
        printf("  %-*s %10.3f ms/pair\n", width, name, r.msPerPair);
}
