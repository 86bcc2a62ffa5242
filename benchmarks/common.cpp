#include <fftw3.h>

#include <chrono>
#include <cmath>

#include "peer.h"

double secondsNow() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double relativeL2(const std::vector<float>& result, const std::vector<double>& reference) {
    double diff = 0, norm = 0;
    for (size_t i = 0; i < result.size() && i < reference.size(); i++) {
        double d = result[i] - reference[i];
        diff += d * d;
        norm += reference[i] * reference[i];
    }
    return norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff);
}

std::vector<double> fftwDoubleForward(const std::vector<float>& input, uint64_t n, uint64_t batch) {
    std::vector<double> data(input.begin(), input.end());
    int length = static_cast<int>(n);
    fftw_complex* p = reinterpret_cast<fftw_complex*>(data.data());
    fftw_plan plan = fftw_plan_many_dft(1, &length, static_cast<int>(batch), p, nullptr, 1, length, p, nullptr, 1,
                                        length, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return data;
}
