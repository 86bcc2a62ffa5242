/*
 * Times one system given by UserSystemParams. A random host input of the buffer's size is made
 * once; each run then creates its own buffers and application, launches both directions once,
 * times params->N pairs and releases everything. The three times of the last pass go into one line
 * for the console and the result file. A failure ends both loops, and its code is returned without
 * a line being printed.
 */
#include "sample_user.h"

#include <cstdlib>
#include <cstring>

#include "benchmark_figures.h"
#include "result_output.h"
#include "sample_inputs.h"
#include "sample_run.h"
#include "timing.h"

namespace {

constexpr int kPasses = 2;
constexpr size_t kNameBytes = 512;

void fillConfig(const UserSystemParams* p, GpuSession* session, TransformConfig* config) {
    // Zeroing first leaves the fields not set below at 0 or null; createSampleRun fills in the
    // buffer fields later.
    memset(config, 0, sizeof(*config));
    config->dimensionCount = userDimensionCount(p);
    config->axisLength[0] = p->X;
    config->axisLength[1] = p->Y;
    config->axisLength[2] = p->Z;
    config->batchCount = p->B;
    setSamplePrecision(config, p->P);
    config->realToComplex = p->R2C;
    config->cosineTransformType = p->DCT;
    config->deviceRef = &session->device;
    config->contextRef = &session->context;
}

// Creates the buffer and the application of one run (pass 0 run 0 saves, later runs load).
ResultCode createRun(GpuSession* session, const UserSystemParams* p, const void* host, bool firstRun,
                     SampleRun* run) {
    TransformConfig config;
    fillConfig(p, session, &config);
    config.saveImage = p->save && firstRun;
    // With save alone, the first of the six runs compiles and writes the file, and the other five
    // load it.
    config.loadImage = p->load || (p->save && !firstRun);
    char name[kNameBytes];
    // The name stays unfilled when neither flag is set, which works because createSampleRun uses
    // it only under those flags.
    if ((config.saveImage || config.loadImage) && !userImageFileName(p, name, sizeof(name)))
        return kResultImageFileMissing;
    return createSampleRun(session, config, host, name, run);
}

void printUserLine(uint8_t fileOutput, FILE* resultFile, const UserSystemParams* p, uint64_t bytes,
                   const double* times, uint64_t dimensions, uint64_t passes) {
    RunSpread spread = runSpread(times);
    double mean = spread.mean, deviation = spread.deviation;
    double megabytes = bandwidthUnit(bytes);
    // Buffer KiB per millisecond, cut to a whole number: 1048576 bytes at a mean of 2 ms give 1024
    // / 2 = 512.
    uint64_t benchmark = static_cast<uint64_t>(static_cast<double>(bytes) / 1024 / mean);
    double scaled = megabytes * 4 * static_cast<double>(dimensions) / mean;
    double real = megabytes * static_cast<double>(passes) / mean;
    typedef unsigned long long ull;
    // Two separate prints, because the last label differs: "bandwidth" in the file, "real
    // bandwidth" on the console.
    printResultFileOnly(fileOutput, resultFile,
                        "Spekt System: %llux%llux%llu Batch: %llu Buffer: %llu MB avg_time_per_step: %0.3f ms "
                        "std_error: %0.3f num_iter: %llu benchmark: %llu scaled bandwidth: %0.1f bandwidth: %0.1f\n",
                        (ull)p->X, (ull)p->Y, (ull)p->Z, (ull)p->B, (ull)(bytes >> 20), mean, deviation, (ull)p->N,
                        (ull)benchmark, scaled, real);
    printf("Spekt System: %llux%llux%llu Batch: %llu Buffer: %llu MB avg_time_per_step: %0.3f ms "
           "std_error: %0.3f num_iter: %llu benchmark: %llu scaled bandwidth: %0.1f real bandwidth: %0.1f\n",
           (ull)p->X, (ull)p->Y, (ull)p->Z, (ull)p->B, (ull)(bytes >> 20), mean, deviation, (ull)p->N,
           (ull)benchmark, scaled, real);
}

}  // namespace

uint64_t userBufferBytes(const UserSystemParams* p) {
    uint64_t e = complexElementBytes(p->P);
    // e / 2 is the size of one real scalar. A row of X = 8 reals becomes 8 / 2 + 1 = 5 complex
    // values, which take 10 = X + 2 scalars.
    if (p->R2C) return (e / 2) * (p->X + 2) * p->Y * p->Z * p->B;
    if (p->DCT) return (e / 2) * p->X * p->Y * p->Z * p->B;
    return p->X * p->Y * p->Z * p->B * e;
}

bool userImageFileName(const UserSystemParams* p, char* name, size_t bytes) {
    typedef unsigned long long ull;
    int n = snprintf(name, bytes, "Spekt_binary_X%llu_Y%llu_Z%llu_P%llu_B%llu_N%llu_R2C%llu_DCT%llu_ver%d",
                     (ull)p->X, (ull)p->Y, (ull)p->Z, (ull)p->P, (ull)p->B, (ull)p->N, (ull)p->R2C,
                     (ull)p->DCT, kUserImageVersion);
    // snprintf returns the length the full name needs, without the terminating zero, so n equal to
    // bytes already means a cut name.
    return n > 0 && static_cast<size_t>(n) < bytes;
}

uint64_t userDimensionCount(const UserSystemParams* p) {
    if (p->Z > 1) return 3;
    return p->Y > 1 ? 2 : 1;
}

ResultCode sampleUserBenchmark(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                               const UserSystemParams* params) {
    uint64_t bytes = userBufferBytes(params);
    // malloc(0) may return null, which would look like a failed allocation, hence at least one
    // byte.
    void* host = malloc(bytes > 0 ? bytes : 1);
    if (host == nullptr) return kResultAllocationFailed;
    fillRandomSingles(static_cast<float*>(host), bytes / 4);
    double times[kTimedRuns] = {0, 0, 0};
    ResultCode result = kResultSuccess;
    for (int pass = 0; pass < kPasses && result == kResultSuccess; pass++)
        for (int run = 0; run < kTimedRuns && result == kResultSuccess; run++) {
            // Zeroed so that releaseSampleRun finds null handles and created false if createRun
            // fails early.
            SampleRun state{};
            state.bufferBytes = bytes;
            result = createRun(session, params, host, pass == 0 && run == 0, &state);
            DispatchArgs args{};
            if (result == kResultSuccess) result = launchEachDirectionOnce(session, &state.app, &args);
            // Both passes write the same three slots, so only the second pass's times reach the
            // printed line.
            if (result == kResultSuccess)
                result = timeTransformPairs(session, &state.app, &args, params->N, &times[run]);
            // Printed before the release, because kernelPassesPerPair is given the live
            // application.
            if (result == kResultSuccess && pass == kPasses - 1 && run == kTimedRuns - 1) {
                uint64_t dims = userDimensionCount(params);
                printUserLine(fileOutput, resultFile, params, bytes, times, dims,
                              kernelPassesPerPair(&state.app, dims));
            }
            releaseSampleRun(&state);
        }
    free(host);
    return result;
}
