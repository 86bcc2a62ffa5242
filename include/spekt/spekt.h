// Spekt: OpenCL FFT library with run-time generated kernels. Public interface.
//
// A caller zero-fills a TransformConfig, sets what it needs (zero always means
// "default"), and hands it with a zero-filled TransformApp to
// createTransformApp. On success the application can be dispatched any
// number of times in either direction; destroyTransformApp releases
// everything and leaves the record zero-filled again. Every operation
// returns a ResultCode (0 = success); no exceptions are thrown.
#ifndef SPEKT_SPEKT_H
#define SPEKT_SPEKT_H

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

#include <cstdint>

typedef uint32_t ResultCode;

// ---------------------------------------------------------------------------
// Result codes. resultCodeText() gives the meaning of each as text.
// ---------------------------------------------------------------------------
constexpr ResultCode kResultSuccess = 0;
constexpr ResultCode kResultAllocationFailed = 1;
constexpr ResultCode kResultCodeBufferFull = 2;
constexpr ResultCode kResultFormatFailed = 3;
constexpr ResultCode kResultPlanMissing = 4;
constexpr ResultCode kResultUnsupportedTypes = 6;
constexpr ResultCode kResultTooManyDimensions = 7;
constexpr ResultCode kResultAppNotZeroFilled = 8;
// Returned by an operation that this build of the library does not provide yet.
constexpr ResultCode kResultNotSupportedYet = 9;
constexpr ResultCode kResultNoDevice = 1002;
constexpr ResultCode kResultInverseOfForwardOnly = 1006;
constexpr ResultCode kResultForwardOfInverseOnly = 1007;
constexpr ResultCode kResultNoContext = 1008;
constexpr ResultCode kResultSaveAndLoadImage = 1010;
constexpr ResultCode kResultImageFileMissing = 1011;
// The application image is damaged (truncated, wrong size word, failed
// checksum, trailing bytes), was built for another configuration or device,
// or holds more or fewer entries than this configuration builds.
constexpr ResultCode kResultImageInvalid = 1012;
// ---- device support of the precision (checked at creation, library/build/) ----
// precisionHalf on a device without the cl_khr_fp16 extension.
constexpr ResultCode kResultHalfNotOnDevice = 1013;
// A double-precision flag on a device without the cl_khr_fp64 extension.
constexpr ResultCode kResultDoubleNotOnDevice = 1014;
// An image file of the user-defined benchmark cannot be written (test suite).
constexpr ResultCode kResultImageFileNotWritten = 1015;
constexpr ResultCode kResultNoDimensions = 2001;
constexpr ResultCode kResultNoAxisLength = 2002;
constexpr ResultCode kResultZeroBufferSize = 2003;
constexpr ResultCode kResultNoBuffer = 2004;
constexpr ResultCode kResultZeroTempBufferSize = 2005;
constexpr ResultCode kResultNoTempBuffer = 2006;
constexpr ResultCode kResultZeroInputBufferSize = 2007;
constexpr ResultCode kResultNoInputBuffer = 2008;
constexpr ResultCode kResultZeroOutputBufferSize = 2009;
constexpr ResultCode kResultNoOutputBuffer = 2010;
constexpr ResultCode kResultZeroKernelBufferSize = 2011;
constexpr ResultCode kResultNoKernelBuffer = 2012;
constexpr ResultCode kResultNoImageData = 2013;
constexpr ResultCode kResultNoPaddingTable = 2014;
constexpr ResultCode kResultNoApp = 2015;
constexpr ResultCode kResultTempBufferTooSmall = 2016;
// A Bluestein padded length (caller's table or forcedPaddedLength) below
// 2N-1, which cannot hold the linear convolution (planner).
constexpr ResultCode kResultPaddedLengthTooShort = 2017;
// bufferCount, tempBufferCount, inputBufferCount, outputBufferCount or
// kernelBufferCount above 1: the kernels address exactly one buffer per slot.
constexpr ResultCode kResultMultipleBuffers = 2018;
// coalescingBytes set by the caller below the size of one compute element.
constexpr ResultCode kResultCoalescingTooSmall = 2019;
// No DispatchArgs, or no queue in it, at dispatch.
constexpr ResultCode kResultNoQueue = 2020;
constexpr ResultCode kResultNoDecomposition = 3002;
// An application would need kernel spectra for more distinct Rader primes
// than its cache holds (raderKernelPrime, 30 entries).
constexpr ResultCode kResultTooManyRaderPrimes = 3003;
constexpr ResultCode kResultNothingToTransform = 3005;
constexpr ResultCode kResultCreateBufferFailed = 4001;
constexpr ResultCode kResultCreateKernelFailed = 4017;
constexpr ResultCode kResultFinishFailed = 4028;
constexpr ResultCode kResultTransferFailed = 4029;
constexpr ResultCode kResultCreateProgramFailed = 4030;
constexpr ResultCode kResultBuildProgramFailed = 4031;
constexpr ResultCode kResultEnqueueKernelFailed = 4039;
constexpr ResultCode kResultGetPlatformsFailed = 4042;
constexpr ResultCode kResultGetDevicesFailed = 4044;
constexpr ResultCode kResultCreateContextFailed = 4045;
constexpr ResultCode kResultSetKernelArgFailed = 4047;
constexpr ResultCode kResultCreateQueueFailed = 4048;
constexpr ResultCode kResultReleaseQueueFailed = 4049;
constexpr ResultCode kResultListDeviceInfoFailed = 4050;
constexpr ResultCode kResultConfigDeviceInfoFailed = 4051;

// Meaning of a result code as text; never null ("unknown result code" for
// values that no operation returns).
const char* resultCodeText(ResultCode code);

// ---------------------------------------------------------------------------
// TransformConfig: the caller's description of one transform. All integers
// are unsigned 64-bit unless stated; a "flag" is non-zero for on. Leave a
// field zero for its default. The library never writes the caller's record.
// ---------------------------------------------------------------------------
struct TransformConfig {
    // Shape and device.
    uint64_t dimensionCount;  // 1 to 4
    uint64_t axisLength[4];   // [0] required, others default to 1
    cl_device_id* deviceRef;
    cl_context* contextRef;

    // Buffers. Each *Sizes field points to one byte size per buffer; each
    // buffer field points to a cl_mem. Counts above 1 are rejected.
    uint64_t callerTempBuffer;
    uint64_t bufferCount;
    uint64_t tempBufferCount;
    uint64_t inputBufferCount;
    uint64_t outputBufferCount;
    uint64_t kernelBufferCount;
    uint64_t* bufferSizes;
    uint64_t* tempBufferSizes;
    uint64_t* inputBufferSizes;
    uint64_t* outputBufferSizes;
    uint64_t* kernelBufferSizes;
    cl_mem* buffer;
    cl_mem* tempBuffer;
    cl_mem* inputBuffer;
    cl_mem* outputBuffer;
    cl_mem* kernelBuffer;
    uint64_t bufferOffset;  // byte offsets at which the data starts
    uint64_t tempBufferOffset;
    uint64_t inputBufferOffset;
    uint64_t outputBufferOffset;
    uint64_t kernelBufferOffset;
    uint64_t offsetsAtDispatch;

    // Tuning and kind.
    uint64_t coalescingBytes;
    uint64_t targetGroupThreads;
    uint64_t sharedBankCount;
    uint64_t inverseToInputBuffer;
    uint64_t batchCount;
    uint64_t wideIndexing;
    uint64_t omitAxis[4];
    int32_t stridedGroupDivisor;
    // Fills the gap after the 32-bit field, so a record initialised with {}
    // is zero in every byte (createTransformApp checks every byte).
    uint32_t reservedZero;
    uint64_t transformsPerGroup[4];
    uint64_t precisionDouble;
    uint64_t precisionDoubleDouble;
    uint64_t precisionDoubleDoubleCompute;
    uint64_t precisionHalf;
    uint64_t precisionHalfMemoryOnly;
    uint64_t precisionDoubleCompute;
    uint64_t realToComplex;
    uint64_t cosineTransformType;  // 1 to 4, 0 = none
    uint64_t sineTransformType;    // 1 to 4, 0 = none
    uint64_t noTwoForOnePacking;
    uint64_t noEvenLengthSplit;
    uint64_t normalizeInverse;
    uint64_t keepUploadOrder;
    int64_t twiddleTableMode;   // 1 device tables, -1 computed in the kernel
    int64_t twiddleTable4Step;  // 1 tables also between kernels of an axis
    uint64_t forwardOnly;
    uint64_t inverseOnly;
    uint64_t bufferStride[4];  // element strides
    uint64_t separateInputBuffer;
    uint64_t separateOutputBuffer;
    uint64_t inputBufferStride[4];
    uint64_t outputBufferStride[4];
    uint64_t twoKernelThreshold;
    uint64_t threeKernelThreshold;
    uint64_t noContiguousAxis;
    uint64_t printKernelSource;
    uint64_t printBufferRoles;
    uint64_t saveImage;
    uint64_t loadImage;
    const void* imageData;  // image to load (the caller's; see imageSize)
    uint64_t paddingMaxPrime;
    uint64_t forcedPaddedLength;
    uint64_t callerPaddingRows;
    uint64_t* paddingThresholds;
    uint64_t* paddedLengths;
    uint64_t firstRaderPrime;
    uint64_t raderMultiplyBound;
    uint64_t raderFftLowerBound;
    uint64_t raderUpperBound;
    uint64_t zeroPadAxis[4];
    uint64_t zeroPadStart[4];
    uint64_t zeroPadEnd[4];
    uint64_t zeroPadMode;
    uint64_t convolution;
    uint64_t convolutionConjugate;
    uint64_t normalizeConvolution;
    uint64_t componentCount;
    uint64_t convolutionComponents;
    uint64_t kernelSymmetric;
    uint64_t kernelCount;
    uint64_t kernelAppFlag;
    uint64_t registerMultiplierLimit;
    uint64_t multiplierForNonPow2;
    uint64_t multiplierLimitMultiUpload;

    // Filled by the library during creation (a caller's non-zero value wins
    // for maxWorkGroupSize, localMemorySize, reorderUploads, codeBufferBytes,
    // fragmentBufferBytes, raderForcesTables, halveFullGroups).
    uint64_t maxGroupCount[3];
    uint64_t maxWorkItemSizes[3];
    uint64_t maxWorkGroupSize;
    uint64_t localMemorySize;
    uint64_t localMemoryPow2;
    uint64_t waveSize;
    uint64_t halveFullGroups;
    uint64_t tempBufferRequired;
    uint64_t reorderUploads;
    uint64_t codeBufferBytes;
    uint64_t fragmentBufferBytes;
    uint64_t paddingTableRows;        // rows of the built-in padding table
    uint64_t* paddingTableThresholds; // built-in table, owned by the library
    uint64_t* paddingTableLengths;
    uint64_t raderForcesTables;
    uint64_t vendorId;
    cl_command_queue* queueRef;

    // Bytes the caller holds at imageData. 0 = unknown: the image's own size
    // word is then trusted. Always set it when loading from a file.
    uint64_t imageSize;
};

struct DirectionPlan;  // library/interface/app_records.h

// ---------------------------------------------------------------------------
// TransformApp: one application. The caller owns the memory and zero-fills
// it before createTransformApp; the library owns everything it points to.
// ---------------------------------------------------------------------------
struct TransformApp {
    TransformConfig configuration;  // the caller's record with defaults applied
    DirectionPlan* forwardPlan;     // absent with inverseOnly
    DirectionPlan* inversePlan;     // absent with forwardOnly
    uint64_t foldedBatch;
    uint64_t firstAxis;
    uint64_t lastAxis;
    uint64_t usesBluestein[4];
    cl_mem raderPowBuffers[4][4];
    cl_mem bluesteinMultiplyBuffer[4];
    cl_mem bluesteinKernelForward[4];
    cl_mem bluesteinKernelInverse[4];
    uint64_t raderPowBytes[4][4];
    uint64_t bluesteinBufferBytes[4];
    void* bluesteinHostData[4];
    uint64_t bluesteinHostBytes[4];
    uint64_t raderKernelCount;
    uint64_t raderKernelPrime[30];
    uint64_t raderKernelBytes[30];
    void* raderKernelData[30];
    uint64_t imageAuxOffset;     // offset of the first Rader table block
    uint64_t imageReadPosition;  // next byte to read while loading
    uint64_t imageBytes;         // size of the image (loaded or built)
    void* imageData;             // image built by this application (saving)

    // Image bookkeeping of the library (see library/interface/app_image.h).
    uint64_t imageFingerprint;      // what this application was built for
    uint64_t imageEntriesRead;      // kernel entries taken so far (loading)
    uint64_t imageEntriesExpected;  // kernel entries a marked image says it holds
    uint64_t imageMarked;           // the loaded image carries this library's marker

    // ---- dispatch ----
    // Temporary buffer bound by the last dispatch: a DispatchArgs.tempBuffer
    // for its own dispatch only, otherwise configuration.tempBuffer (the
    // caller's with callerTempBuffer, else the one the library created and
    // alone releases). The dispatch never writes configuration.tempBuffer.
    cl_mem* dispatchTempBuffer;
};

// ---------------------------------------------------------------------------
// DispatchArgs: one dispatch. Zero-fill it; a null buffer keeps the
// application's buffer, the offsets are always taken.
// ---------------------------------------------------------------------------
struct DispatchArgs {
    cl_command_queue* queue;  // required
    cl_mem* buffer;           // replaces the application's buffer, also for later dispatches
    cl_mem* tempBuffer;       // bound for this dispatch only; the library never releases it
    cl_mem* inputBuffer;      // with separateInputBuffer; otherwise input is the buffer
    cl_mem* outputBuffer;     // with separateOutputBuffer; otherwise output is the buffer
    cl_mem* kernelBuffer;
    uint64_t bufferOffset;
    uint64_t tempBufferOffset;
    uint64_t inputBufferOffset;
    uint64_t outputBufferOffset;
    uint64_t kernelBufferOffset;
};

// Direction values of dispatchTransform.
constexpr int kForward = -1;
constexpr int kInverse = 1;

// Validates config, fills the defaults from the device, plans, generates and
// builds every kernel (or loads them from config.imageData). On failure the
// record is left zero-filled with nothing allocated.
ResultCode createTransformApp(TransformApp* app, TransformConfig config);

// Enqueues every kernel of one direction (kForward or kInverse) on
// args->queue. Never waits.
ResultCode dispatchTransform(TransformApp* app, int direction, const DispatchArgs* args);

// Releases everything the application holds and zero-fills the record.
// Harmless on a zero-filled record.
void destroyTransformApp(TransformApp* app);

#endif  // SPEKT_SPEKT_H
