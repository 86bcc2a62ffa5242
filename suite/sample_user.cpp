#include "sample_user.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/app_records.h"
#include "result_output.h"
#include "timing.h"
#include "transfers.h"

namespace {

constexpr int kPasses = 2;
constexpr int kRuns = 3;
constexpr size_t kNameBytes = 512;

// One run's state, released in one place whatever the run's outcome.
struct UserRun {
    cl_mem buffer;
    uint64_t bufferBytes;
    TransformApp app;
    bool created;
    void* image;
};

void releaseRun(UserRun* run) {
    if (run->created) destroyTransformApp(&run->app);
    if (run->buffer != nullptr) clReleaseMemObject(run->buffer);
    free(run->image);
    run->buffer = nullptr;
    run->image = nullptr;
    run->created = false;
}

void fillHostInput(void* host, uint64_t bytes) {
    float* values = static_cast<float*>(host);
    for (uint64_t i = 0; i < bytes / 4; i++)
        values[i] = static_cast<float>(static_cast<double>(static_cast<float>(rand()) * 2.0f / 32767.0f) - 1.0);
}

void fillConfig(const UserSystemParams* p, GpuSession* session, TransformConfig* config) {
    memset(config, 0, sizeof(*config));
    config->dimensionCount = userDimensionCount(p);
    config->axisLength[0] = p->X;
    config->axisLength[1] = p->Y;
    config->axisLength[2] = p->Z;
    config->batchCount = p->B;
    config->precisionDouble = p->P == 1;
    config->precisionHalf = p->P == 2;
    config->precisionDoubleDouble = p->P == 3;
    config->realToComplex = p->R2C;
    config->cosineTransformType = p->DCT;
    config->deviceRef = &session->device;
    config->contextRef = &session->context;
}

ResultCode readImageFile(const char* name, void** data, uint64_t* bytes) {
    FILE* file = fopen(name, "rb");
    if (file == nullptr) return kResultImageFileMissing;
    ResultCode result = kResultSuccess;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (length <= 0 || fseek(file, 0, SEEK_SET) != 0) result = kResultImageInvalid;
    if (result == kResultSuccess) {
        *data = malloc(static_cast<size_t>(length));
        if (*data == nullptr) result = kResultAllocationFailed;
    }
    if (result == kResultSuccess && fread(*data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        result = kResultImageInvalid;
    if (result == kResultSuccess) *bytes = static_cast<uint64_t>(length);
    fclose(file);
    return result;
}

ResultCode writeImageFile(const char* name, const TransformApp* app) {
    FILE* file = fopen(name, "wb");
    bool written = file != nullptr && fwrite(app->imageData, 1, app->imageBytes, file) == app->imageBytes;
    if (file != nullptr && fclose(file) != 0) written = false;
    if (written) return kResultSuccess;
    printf("Could not write the image file %s\n", name);
    return kResultImageFileNotWritten;
}

// Creates the buffer and the application of one run (pass 0 run 0 saves, later runs load).
ResultCode createRun(GpuSession* session, const UserSystemParams* p, const void* host, bool firstRun,
                     UserRun* run) {
    TransformConfig config;
    fillConfig(p, session, &config);
    config.saveImage = p->save && firstRun;
    config.loadImage = p->load || (p->save && !firstRun);
    cl_int status = CL_SUCCESS;
    run->buffer = clCreateBuffer(session->context, CL_MEM_READ_WRITE, run->bufferBytes, nullptr, &status);
    if (status != CL_SUCCESS || run->buffer == nullptr) {
        run->buffer = nullptr;
        return kResultCreateBufferFailed;
    }
    config.bufferSizes = &run->bufferBytes;
    config.buffer = &run->buffer;
    ResultCode result = uploadToBuffer(session, host, &run->buffer, run->bufferBytes);
    if (result != kResultSuccess) return result;
    char name[kNameBytes];
    if ((config.saveImage || config.loadImage) && !userImageFileName(p, name, sizeof(name)))
        return kResultImageFileMissing;
    if (config.loadImage) {
        uint64_t imageBytes = 0;
        result = readImageFile(name, &run->image, &imageBytes);
        if (result != kResultSuccess) return result;
        config.imageData = run->image;
        config.imageSize = imageBytes;
    }
    result = createTransformApp(&run->app, config);
    free(run->image);
    run->image = nullptr;
    if (result != kResultSuccess) return result;
    run->created = true;
    if (config.saveImage) return writeImageFile(name, &run->app);
    return kResultSuccess;
}

// Kernels one forward+inverse pair moves the buffer through: four per upload of the forward plan.
uint64_t kernelPassesPerPair(const TransformApp* app, uint64_t dimensions) {
    uint64_t uploads = 0;
    if (app->forwardPlan != nullptr)
        for (uint64_t a = 0; a < dimensions && a < 4; a++) uploads += app->forwardPlan->uploadCount[a];
    return 4 * uploads;
}

void printUserLine(uint8_t fileOutput, FILE* resultFile, const UserSystemParams* p, uint64_t bytes,
                   const double* times, uint64_t dimensions, uint64_t passes) {
    double mean = (times[0] + times[1] + times[2]) / 3;
    double spread = 0;
    for (int j = 0; j < kRuns; j++) spread += (times[j] - mean) * (times[j] - mean);
    double deviation = sqrt(spread / 3);
    double megabytes = static_cast<double>(bytes) / 1024 / 1024 / 1.024;
    uint64_t benchmark = static_cast<uint64_t>(static_cast<double>(bytes) / 1024 / mean);
    double scaled = megabytes * 4 * static_cast<double>(dimensions) / mean;
    double real = megabytes * static_cast<double>(passes) / mean;
    typedef unsigned long long ull;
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

uint64_t userElementBytes(uint64_t precision) {
    static const uint64_t kBytes[] = {8, 16, 4, 32};
    return precision < 4 ? kBytes[precision] : 8;
}

uint64_t userBufferBytes(const UserSystemParams* p) {
    uint64_t e = userElementBytes(p->P);
    if (p->R2C) return (e / 2) * (p->X + 2) * p->Y * p->Z * p->B;
    if (p->DCT) return (e / 2) * p->X * p->Y * p->Z * p->B;
    return p->X * p->Y * p->Z * p->B * e;
}

bool userImageFileName(const UserSystemParams* p, char* name, size_t bytes) {
    typedef unsigned long long ull;
    int n = snprintf(name, bytes, "Spekt_binary_X%llu_Y%llu_Z%llu_P%llu_B%llu_N%llu_R2C%llu_DCT%llu_ver%d",
                     (ull)p->X, (ull)p->Y, (ull)p->Z, (ull)p->P, (ull)p->B, (ull)p->N, (ull)p->R2C,
                     (ull)p->DCT, kUserImageVersion);
    return n > 0 && static_cast<size_t>(n) < bytes;
}

uint64_t userDimensionCount(const UserSystemParams* p) {
    if (p->Z > 1) return 3;
    return p->Y > 1 ? 2 : 1;
}

ResultCode sampleUserBenchmark(GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                               const UserSystemParams* params) {
    uint64_t bytes = userBufferBytes(params);
    void* host = malloc(bytes > 0 ? bytes : 1);
    if (host == nullptr) return kResultAllocationFailed;
    if (bytes >= 4) fillHostInput(host, bytes);
    double times[kRuns] = {0, 0, 0};
    ResultCode result = kResultSuccess;
    for (int pass = 0; pass < kPasses && result == kResultSuccess; pass++)
        for (int run = 0; run < kRuns && result == kResultSuccess; run++) {
            UserRun state{};
            state.bufferBytes = bytes;
            result = createRun(session, params, host, pass == 0 && run == 0, &state);
            DispatchArgs args{};
            if (result == kResultSuccess)
                result = timeTransformPairs(session, &state.app, &args, params->N, &times[run]);
            if (result == kResultSuccess && pass == kPasses - 1 && run == kRuns - 1) {
                uint64_t dims = userDimensionCount(params);
                printUserLine(fileOutput, resultFile, params, bytes, times, dims,
                              kernelPassesPerPair(&state.app, dims));
            }
            releaseRun(&state);
        }
    free(host);
    return result;
}
