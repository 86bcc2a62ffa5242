/*
 * Compiles one kernel for one device through OpenCL, starting from the upload's generated text or
 * from a stored binary. buildKernelProgram runs the steps in a fixed order: create the program,
 * build it, keep its binary if an image is being saved, then create the kernel. The upload carries
 * the state between steps, and each failing step leaves through failBuild, which drops the text
 * but not the OpenCL objects. On success the text stays in the upload.
 */
#include "build/program_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/app_image.h"
#include "core/app_records.h"
#include "spekt/spekt.h"

namespace spekt::internal {


namespace {

const char kDefaultKernelName[] = "Spekt_main";

const char* kernelNameOf(const AxisUpload* upload) {
    return upload->kernelName[0] != '\0' ? upload->kernelName : kDefaultKernelName;
}

// The code text is only needed until the program is built; every failure
// drops it here, while the program and kernel objects stay in the upload for
// the application teardown to release.
ResultCode failBuild(AxisUpload* upload, ResultCode code) {
    free(upload->state.code);
    upload->state.code = nullptr;
    upload->state.codeLength = 0;
    return code;
}

ResultCode createProgram(TransformApp* app, AxisUpload* upload, uint64_t identity) {
    const TransformConfig& config = app->configuration;
    cl_int error = CL_SUCCESS;
    // Hashed in both modes and before the image is read, because entryIdentity takes the upload
    // and an entry must match the hash of this text.
    upload->codeHash = kernelTextHash(upload->state.code);
    if (config.loadImage) {
        // The reader checks the entry against the image's bounds and the
        // kernel's identity first, so no byte of a damaged image reaches the
        // driver and no entry builds another kernel.
        const uint8_t* bytes = nullptr;
        uint64_t byteCount = 0;
        ResultCode taken = readImageEntry(app, entryIdentity(identity, upload), &bytes, &byteCount);
        if (taken != kResultSuccess) return taken;
        size_t length = static_cast<size_t>(byteCount);
        const unsigned char* binary = bytes;
        upload->program = clCreateProgramWithBinary(*config.contextRef, 1, config.deviceRef, &length, &binary,
                                                    nullptr, &error);
    } else {
        const char* text = upload->state.code != nullptr ? upload->state.code : "";
        size_t length = strlen(text);
        upload->program = clCreateProgramWithSource(*config.contextRef, 1, &text, &length, &error);
    }
    if (error != CL_SUCCESS || upload->program == nullptr) {
        upload->program = nullptr;
        return kResultCreateProgramFailed;
    }
    return kResultSuccess;
}

// The device's build log, then the kernel text, each followed by a newline.
void printBuildFailure(const TransformApp* app, const AxisUpload* upload) {
    cl_device_id device = *app->configuration.deviceRef;
    // A failed size query counts as an empty log, so the kernel text is still printed.
    size_t logBytes = 0;
    if (clGetProgramBuildInfo(upload->program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &logBytes) != CL_SUCCESS)
        logBytes = 0;
    // One zeroed byte beyond the log keeps the string terminated: a 120-byte log gets 121 bytes,
    // an empty one gets 1.
    char* log = static_cast<char*>(calloc(logBytes + 1, 1));
    if (log == nullptr) return;
    if (logBytes > 0 &&
        clGetProgramBuildInfo(upload->program, device, CL_PROGRAM_BUILD_LOG, logBytes, log, nullptr) != CL_SUCCESS)
        log[0] = '\0';
    printf("%s\n", log);
    free(log);
    printf("%s\n", upload->state.code != nullptr ? upload->state.code : "");
    fflush(stdout);
}

// Asks for the size first, then the bytes. The program has exactly one device, so one size and one
// pointer are enough for the two queries. The upload owns the buffer on success; if the second
// query fails, it is freed and its fields are reset.
ResultCode keepBinary(AxisUpload* upload) {
    size_t bytes = 0;
    if (clGetProgramInfo(upload->program, CL_PROGRAM_BINARY_SIZES, sizeof(bytes), &bytes, nullptr) != CL_SUCCESS)
        return kResultBuildProgramFailed;
    upload->binary = malloc(bytes > 0 ? bytes : 1);
    if (upload->binary == nullptr) return kResultAllocationFailed;
    upload->binaryBytes = bytes;
    unsigned char* binaries[1] = {static_cast<unsigned char*>(upload->binary)};
    if (clGetProgramInfo(upload->program, CL_PROGRAM_BINARIES, sizeof(binaries), binaries, nullptr) != CL_SUCCESS) {
        free(upload->binary);
        upload->binary = nullptr;
        upload->binaryBytes = 0;
        return kResultBuildProgramFailed;
    }
    return kResultSuccess;
}

}  // namespace

ResultCode buildKernelProgram(TransformApp* app, AxisUpload* upload, uint64_t identity) {
    const TransformConfig& config = app->configuration;
    // Checked first because the later steps dereference both pointers.
    if (config.contextRef == nullptr || config.deviceRef == nullptr) return failBuild(upload, kResultNoContext);
    ResultCode result = createProgram(app, upload, identity);
    if (result != kResultSuccess) return failBuild(upload, result);

    // With no callback given, this call returns only once the build has finished, so the log and
    // the binary can be queried right after it. Programs loaded from a binary need this step too.
    if (clBuildProgram(upload->program, 1, config.deviceRef, nullptr, nullptr, nullptr) != CL_SUCCESS) {
        printBuildFailure(app, upload);
        return failBuild(upload, kResultBuildProgramFailed);
    }
    if (config.saveImage) {
        result = keepBinary(upload);
        if (result != kResultSuccess) return failBuild(upload, result);
    }
    cl_int error = CL_SUCCESS;
    upload->kernel = clCreateKernel(upload->program, kernelNameOf(upload), &error);
    if (error != CL_SUCCESS || upload->kernel == nullptr) {
        upload->kernel = nullptr;
        // The binary was kept before this step, so it is dropped here to leave no binary behind
        // for a kernel that could not be created.
        if (config.saveImage) {
            free(upload->binary);
            upload->binary = nullptr;
            upload->binaryBytes = 0;
        }
        return failBuild(upload, kResultCreateKernelFailed);
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
