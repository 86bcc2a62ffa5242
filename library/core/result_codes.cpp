// Text of every result code, for callers and for the suite's messages.
#include "core/result_text.h"

#include <cstddef>

namespace spekt::internal {


namespace {

struct CodeText {
    ResultCode code;
    const char* text;
};

const CodeText kCodeTexts[] = {
    {kResultSuccess, "success"},
    {kResultAllocationFailed, "a host allocation failed"},
    {kResultCodeBufferFull, "kernel generator: code buffer full"},
    {kResultFormatFailed, "kernel generator: formatting a fragment failed"},
    {kResultPlanMissing, "dispatch of a direction whose plan does not exist"},
    {kResultUnsupportedTypes, "kernel generator: unsupported type combination"},
    {kResultTooManyDimensions, "dimensionCount above 4"},
    {kResultAppNotZeroFilled, "the TransformApp handed to createTransformApp was not zero-filled"},
    {kResultNotSupportedYet, "operation not supported by this build of the library yet"},
    {kResultNoDevice, "deviceRef missing"},
    {kResultInverseOfForwardOnly, "inverse dispatch of a forwardOnly application"},
    {kResultForwardOfInverseOnly, "forward dispatch of an inverseOnly application"},
    {kResultNoContext, "contextRef missing"},
    {kResultSaveAndLoadImage, "saveImage and loadImage both set"},
    {kResultImageFileMissing, "image file missing"},
    {kResultImageInvalid,
     "application image damaged, truncated, or built for another configuration or device"},
    {kResultHalfNotOnDevice, "half precision requested on a device without cl_khr_fp16"},
    {kResultDoubleNotOnDevice, "double precision requested on a device without cl_khr_fp64"},
    {kResultImageFileNotWritten, "image file cannot be written"},
    {kResultNoDimensions, "dimensionCount is 0"},
    {kResultNoAxisLength, "axisLength[0] is 0"},
    {kResultZeroBufferSize, "an entry of bufferSizes is 0"},
    {kResultNoBuffer, "no buffer at dispatch"},
    {kResultZeroTempBufferSize, "an entry of tempBufferSizes is 0"},
    {kResultNoTempBuffer, "callerTempBuffer without tempBuffer at dispatch"},
    {kResultZeroInputBufferSize, "an entry of inputBufferSizes is 0"},
    {kResultNoInputBuffer, "separateInputBuffer without inputBuffer at dispatch"},
    {kResultZeroOutputBufferSize, "an entry of outputBufferSizes is 0"},
    {kResultNoOutputBuffer, "separateOutputBuffer without outputBuffer at dispatch"},
    {kResultZeroKernelBufferSize, "an entry of kernelBufferSizes is 0"},
    {kResultNoKernelBuffer, "convolution without kernelBuffer at dispatch"},
    {kResultNoImageData, "loadImage without imageData"},
    {kResultNoPaddingTable, "callerPaddingRows without paddingThresholds or paddedLengths"},
    {kResultNoApp, "no TransformApp"},
    {kResultTempBufferTooSmall, "the caller's temporary buffer is smaller than the plan needs"},
    {kResultPaddedLengthTooShort, "a Bluestein padded length is below 2N-1"},
    {kResultMultipleBuffers, "a buffer count above 1 (one buffer per slot is supported)"},
    {kResultCoalescingTooSmall, "coalescingBytes below the size of one compute element"},
    {kResultNoQueue, "no DispatchArgs or no queue at dispatch"},
    {kResultNoDecomposition, "no decomposition of an axis into at most three kernels"},
    {kResultTooManyRaderPrimes, "more distinct Rader primes than the kernel spectrum cache holds (30)"},
    {kResultNothingToTransform, "the omitted axes leave nothing to transform, or omit axes that must stay"},
    {kResultCreateBufferFailed, "clCreateBuffer failed"},
    {kResultCreateKernelFailed, "clCreateKernel failed"},
    {kResultFinishFailed, "clFinish failed"},
    {kResultTransferFailed, "clEnqueueWriteBuffer or clEnqueueReadBuffer failed"},
    {kResultCreateProgramFailed, "program creation from source or binary failed"},
    {kResultBuildProgramFailed, "program build failed"},
    {kResultEnqueueKernelFailed, "clEnqueueNDRangeKernel failed"},
    {kResultGetPlatformsFailed, "clGetPlatformIDs failed"},
    {kResultGetDevicesFailed, "clGetDeviceIDs failed"},
    {kResultCreateContextFailed, "clCreateContext failed"},
    {kResultSetKernelArgFailed, "clSetKernelArg failed"},
    {kResultCreateQueueFailed, "clCreateCommandQueue failed"},
    {kResultReleaseQueueFailed, "clReleaseCommandQueue failed"},
    {kResultListDeviceInfoFailed, "clGetDeviceInfo failed while listing devices"},
    {kResultConfigDeviceInfoFailed, "clGetDeviceInfo failed during configuration"},
};

}  // namespace

const char* resultText(ResultCode code) {
    for (const CodeText& row : kCodeTexts)
        if (row.code == code) return row.text;
    return "unknown result code";
}

}  // namespace spekt::internal
