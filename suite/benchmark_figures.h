// The figures every benchmark derives from its timed runs: the mean and spread of three runs and
// the data the kernels of one forward+inverse pair move.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

// Timed runs per system; each run creates its own application.
constexpr int kTimedRuns = 3;

struct RunSpread {
    double mean;       // milliseconds per pair over the runs
    double deviation;  // population standard deviation of the runs
};

RunSpread runSpread(const double times[kTimedRuns]);

// Passes of the buffer through memory in one forward+inverse pair: read and write in both
// directions, for every kernel the forward plan has on the first `dimensions` axes.
uint64_t kernelPassesPerPair(const TransformApp* app, uint64_t dimensions);

// The bandwidth unit: bytes / 1024 / 1024 / 1.024 (so that passes * unit / ms reads in GB/s).
double bandwidthUnit(uint64_t bytes);
