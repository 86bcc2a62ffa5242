// Text of every result code of the library, for callers and for the suite's
// messages (the suite adds the texts of its own codes).
#include "core/result_text.h"

#include <cstddef>

namespace spekt::internal {


namespace {

// Pairs each code with its text in one row, so adding or moving a row cannot shift texts against
// codes, as an array indexed by the code's value could. The rows below are filled by position, so
// swapping the two fields means swapping them in every row.
struct CodeText {
    // The search key, compared for equality only: the values need not be sorted, dense or start at
    // zero. If two rows held the same code, the earlier one would answer and the later would be
    // unreachable.
    ResultCode code;
    // Points at a string literal, which lives as long as the program, so callers may keep the
    // pointer and must not free it. A row with a null text would break the promise of resultText
    // to never return null.
    const char* text;
};

// A code without a row still compiles and is reported with the fallback text, so a new code needs
// its row here. Limits such as 4 dimensions, 16 for registerMultiplierLimit or three kernels are
// plain words in these texts and do not follow a changed check. Where a text spans several lines,
// the adjacent literals join into one string: the space before the closing quote separates the
// words, and a comma there would be one initializer too many.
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
    {kResultImageInvalid,
     "application image damaged, truncated, or built for another configuration or device"},
    {kResultHalfNotOnDevice, "half precision requested on a device without cl_khr_fp16"},
    {kResultDoubleNotOnDevice, "double precision requested on a device without cl_khr_fp64"},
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
    {kResultTempBufferTooSmall, "the temporary buffer is smaller than its offset plus the bytes the plan needs"},
    {kResultPaddedLengthTooShort, "a Bluestein padded length is below 2N-1"},
    {kResultMultipleBuffers, "a buffer count above 1 (one buffer per slot is supported)"},
    {kResultCoalescingTooSmall, "coalescingBytes below the size of one compute element"},
    {kResultNoQueue, "no DispatchArgs or no queue at dispatch"},
    {kResultBufferTooSmall,
     "the main buffer (bufferSizes or the dispatched cl_mem) is smaller than its offset plus the bytes the layout "
     "addresses"},
    {kResultInputBufferTooSmall,
     "the input buffer (inputBufferSizes or the dispatched cl_mem) is smaller than its offset plus the bytes the "
     "layout addresses"},
    {kResultOutputBufferTooSmall,
     "the output buffer (outputBufferSizes or the dispatched cl_mem) is smaller than its offset plus the bytes the "
     "layout addresses"},
    {kResultKernelBufferTooSmall,
     "the kernel buffer (kernelBufferSizes or the dispatched cl_mem) is smaller than its offset plus the bytes the "
     "layout addresses"},
    {kResultOffsetNotWholeElements, "a buffer offset is not a whole number of the buffer's elements"},
    {kResultNoImageSize, "loadImage with imageSize 0: the number of bytes at imageData must be given"},
    {kResultLocalMemoryTooSmall, "localMemorySize is below one coalesced transaction of compute elements"},
    {kResultLocalMemoryTooLarge, "localMemorySize is above the device's local memory"},
    {kResultShapeTooLarge,
     "an axis or a padded length is longer than any plan of at most three kernels holds, or a buffer layout "
     "addresses more than 2^63 - 1 bytes"},
    {kResultInvalidDirection, "dispatch direction is neither -1 (forward) nor 1 (inverse)"},
    {kResultOffsetNeedsOffsetsAtDispatch,
     "a dispatch offset differs from the configured one, which the kernels hold without offsetsAtDispatch"},
    {kResultBufferSizeUnknown, "the size of a buffer bound at dispatch cannot be read (CL_MEM_SIZE)"},
    {kResultMultiplierLimitTooLarge, "registerMultiplierLimit is above 16"},
    {kResultHalfMemoryOnlyInPlace,
     "precisionHalfMemoryOnly: a kernel would widen half to single values (or narrow them) in place with several "
     "work groups, overwriting input not yet read"},
    {kResultNoDecomposition, "no decomposition of an axis into at most three kernels"},
    {kResultTooManyRaderPrimes,
     "more distinct Rader primes than the cache of their spectra holds (SPEKT_RADER_SPECTRUM_CACHE_ENTRIES)"},
    {kResultNothingToTransform, "the omitted axes leave nothing to transform, or omit axes that must stay"},
    {kResultCreateBufferFailed, "clCreateBuffer failed"},
    {kResultCreateKernelFailed, "clCreateKernel failed"},
    {kResultFinishFailed, "clFinish failed after a sub-application of the tables ran"},
    {kResultTransferFailed, "a blocking write or read of a table buffer failed"},
    {kResultCreateProgramFailed, "program creation from source or binary failed"},
    {kResultBuildProgramFailed, "program build failed"},
    {kResultEnqueueKernelFailed, "clEnqueueNDRangeKernel failed"},
    {kResultSetKernelArgFailed, "clSetKernelArg failed"},
    {kResultCreateQueueFailed, "clCreateCommandQueue failed"},
    {kResultReleaseQueueFailed, "clReleaseCommandQueue failed"},
    {kResultConfigDeviceInfoFailed, "clGetDeviceInfo failed during configuration"},
};

}  // namespace

// Searches the table from the top and hands out the stored pointer. Nothing is allocated or
// written, so it works after a failed allocation too, and concurrent calls need no lock.
const char* resultText(ResultCode code) {
    // The cost grows with the row's place: kResultSuccess is found at the first comparison,
    // kResultFormatFailed at the fourth, an unlisted value only after the whole table. That suits
    // error reporting, not a hot loop.
    for (const CodeText& row : kCodeTexts)
        if (row.code == code) return row.text;
    // Reached once no row matched, be it a stray number or a defined code whose row was forgotten.
    // Returning a text lets callers print the result without a null test.
    return "unknown result code";
}

}  // namespace spekt::internal
