/*
 * Reduces the timed runs to a mean and spread, and turns upload counts and buffer bytes into the
 * factors of a bandwidth figure.
 */
#include "benchmark_figures.h"

#include <cmath>

#include "core/app_records.h"

RunSpread runSpread(const double times[kTimedRuns]) {
    double sum = 0;
    for (int j = 0; j < kTimedRuns; j++) sum += times[j];
    double mean = sum / kTimedRuns;
    double spread = 0;
    for (int j = 0; j < kTimedRuns; j++) spread += (times[j] - mean) * (times[j] - mean);
    return {mean, sqrt(spread / kTimedRuns)};
}

// Without a forward plan the result is 0; uploads of 1, 2 and 1 give 16.
uint64_t kernelPassesPerPair(const TransformApp* app, uint64_t dimensions) {
    uint64_t uploads = 0;
    if (app->forwardPlan != nullptr)
        for (uint64_t a = 0; a < dimensions && a < 4; a++) uploads += app->forwardPlan->uploadCount[a];
    return 4 * uploads;
}

double bandwidthUnit(uint64_t bytes) { return static_cast<double>(bytes) / 1024 / 1024 / 1.024; }
