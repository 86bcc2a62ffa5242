// One run of a sample system: its device buffers and its application, created from a filled
// configuration and released in one place whatever the run's outcome.
#pragma once

#include <cstdint>

#include "gpu_session.h"
#include "result_output.h"

struct SampleRun {
    cl_mem buffer;         // the transform's buffer, bufferBytes long
    cl_mem inputBuffer;    // with separateInputBuffer, inputBytes long
    uint64_t bufferBytes;  // set by the caller
    uint64_t inputBytes;   // set by the caller when the configuration has separateInputBuffer
    TransformApp app;
    bool created;
    uint64_t loadedImageBytes;  // bytes of the image file read for this run (0: compiled)
};

// Creates the buffers (CL_MEM_READ_WRITE in the session's context), copies the host input into
// the input buffer (or into the buffer when there is none): inputBytes or bufferBytes bytes of
// `host`. With loadImage the image is read from the file `imageName`; then creates the
// application; with saveImage its image is written to `imageName`.
// Results: 0; 4001 buffer creation; codes of uploadToBuffer, readImageFile, createTransformApp and
// writeImageFile.
ResultCode createSampleRun(GpuSession* session, TransformConfig config, const void* host, const char* imageName,
                           SampleRun* run);

// Destroys the application and releases the buffers; the run is then empty again.
void releaseSampleRun(SampleRun* run);

// A sample's status after one more system: the first failure, except that any other failure
// outranks 9 (not supported yet), so that a fault never hides behind a pending feature.
ResultCode keepSampleStatus(ResultCode status, ResultCode systemResult);

// Prints "<system> failed with result code <code>: <meaning>" as a result line; `system` names
// the system as its result line would ("Spekt System: 17x17x1").
void printSystemFailure(SampleOutput out, const char* system, ResultCode code);
