// The user-defined benchmark ("-benchmark_spekt"): samples 200 (single), 201 (double) and 202
// (half) time one system described on the command line, and keep its application image in a
// file named after the system so that a later run can skip compiling ("-save", "-load").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gpu_session.h"

// The library version encoded in the image file names.
constexpr int kUserImageVersion = SPEKT_VERSION;

// Runs the benchmark: two passes of three runs each, the first pass a warm-up; each run launches
// both directions once before its timed pairs (see launchEachDirectionOnce); prints one line.
// Results: 0; 1 host allocation; 4001 buffer creation; 1011 image file missing; 1015 image file
// not writable; any code of uploadToBuffer, createTransformApp or timeTransformPairs.
ResultCode sampleUserBenchmark(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                               const UserSystemParams* params);

// Bytes of the system's buffer (padded real rows with R2C, real data with DCT).
uint64_t userBufferBytes(const UserSystemParams* params);
// The image file name of the system; returns false when it does not fit in `bytes`.
bool userImageFileName(const UserSystemParams* params, char* name, size_t bytes);
// Dimension count of the system. A system with Y <= 1 and Z > 1 is three-dimensional: its length-1
// axis 1 is omitted like every length-1 axis, so Z is still transformed.
uint64_t userDimensionCount(const UserSystemParams* params);
