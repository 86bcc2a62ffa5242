/*
 * Builds one run step by step and tears it down again. createSampleRun makes and fills the
 * buffers, loads an image if asked, creates the application and may save its image, stopping at
 * the first error without cleaning up. What was made by then is recorded in the SampleRun, so the
 * caller has to start from a zeroed run and call releaseSampleRun after a failure as well.
 */
#include "sample_run.h"

#include <cstdlib>

#include "image_files.h"
#include "suite_result_codes.h"
#include "transfers.h"

namespace {

ResultCode createBuffer(GpuSession* session, uint64_t bytes, cl_mem* buffer) {
    cl_int status = CL_SUCCESS;
    *buffer = clCreateBuffer(session->context, CL_MEM_READ_WRITE, bytes, nullptr, &status);
    if (status == CL_SUCCESS && *buffer != nullptr) return kResultSuccess;
    *buffer = nullptr;
    return kResultCreateBufferFailed;
}

ResultCode createBuffers(GpuSession* session, const void* host, TransformConfig* config, SampleRun* run) {
    ResultCode result = createBuffer(session, run->bufferBytes, &run->buffer);
    if (result != kResultSuccess) return result;
    // The configuration gets addresses of the run's own fields, so the run must stay in place
    // while the configuration is in use.
    config->bufferSizes = &run->bufferBytes;
    config->buffer = &run->buffer;
    if (!config->separateInputBuffer) return uploadToBuffer(session, host, &run->buffer, run->bufferBytes);
    result = createBuffer(session, run->inputBytes, &run->inputBuffer);
    if (result != kResultSuccess) return result;
    config->inputBufferSizes = &run->inputBytes;
    config->inputBuffer = &run->inputBuffer;
    return uploadToBuffer(session, host, &run->inputBuffer, run->inputBytes);
}

}  // namespace

ResultCode createSampleRun(GpuSession* session, TransformConfig config, const void* host, const char* imageName,
                           SampleRun* run) {
    ResultCode result = createBuffers(session, host, &config, run);
    if (result != kResultSuccess) return result;
    void* image = nullptr;
    if (config.loadImage) {
        result = readImageFile(imageName, &image, &run->loadedImageBytes);
        if (result != kResultSuccess) return result;
        config.imageData = image;
        config.imageSize = run->loadedImageBytes;
    }
    result = createTransformApp(&run->app, config);
    // Freed before the result is checked, so both outcomes release it; without loadImage it is
    // null and free does nothing.
    free(image);
    if (result != kResultSuccess) return result;
    // Set before the image is written, so a failed write still leaves an application that
    // releaseSampleRun destroys.
    run->created = true;
    if (config.saveImage) return writeImageFile(imageName, &run->app);
    return kResultSuccess;
}

void releaseSampleRun(SampleRun* run) {
    if (run->created) destroyTransformApp(&run->app);
    if (run->buffer != nullptr) clReleaseMemObject(run->buffer);
    if (run->inputBuffer != nullptr) clReleaseMemObject(run->inputBuffer);
    run->buffer = nullptr;
    run->inputBuffer = nullptr;
    run->created = false;
}

// After 9, a 0 keeps the 9 and a 4001 replaces it; after 4001, neither 9 nor another failure
// changes it.
ResultCode keepSampleStatus(ResultCode status, ResultCode systemResult) {
    if (status == kResultSuccess || (status == kResultNotSupportedYet && systemResult != kResultSuccess))
        return systemResult;
    return status;
}

void printSystemFailure(SampleOutput out, const char* system, ResultCode code) {
    printResultLine(out.fileOutput, out.resultFile, "%s failed with result code %u: %s\n", system, code,
                    suiteResultText(code));
}
