// Spekt: OpenCL FFT library with run-time generated kernels. Public interface,
// usable from C (C99 or later) and C++.
//
// A caller zero-fills a TransformConfig, sets what it needs (zero always means
// "default"), and hands it with a zero-filled TransformApp to
// createTransformApp. On success the application can be dispatched any
// number of times in either direction; destroyTransformApp releases
// everything and leaves the record zero-filled again. Every operation
// returns a ResultCode (0 = success); no exceptions are thrown.
//
// What the library keeps of the caller's: the handles behind the
// configuration's deviceRef, contextRef, buffer, tempBuffer (with
// callerTempBuffer), inputBuffer, outputBuffer and kernelBuffer, and behind
// the DispatchArgs buffers that replace them, are copied into the application
// and retained (clRetainDevice, clRetainContext, clRetainMemObject; a null
// handle is kept as null and not retained); destroyTransformApp releases them.
// So the caller's variables may go out of scope as soon as the call that read
// them returns, and the caller may release its own references at any time. In
// TransformApp.configuration these fields then point to the library's copies,
// which hold the same handles. The caller must not change a buffer's contents
// while a dispatch that uses it may still run. No pointer to the caller's
// memory is kept beyond the call that receives it: the size arrays, the
// caller's padding table and the image at imageData are read during
// createTransformApp only (the configuration keeps their addresses, which are
// not read afterwards), and a DispatchArgs, its queue, temporary buffer and
// event wait list are read during that dispatch only.
//
// Threads: an application is never dispatched (or destroyed) from two
// threads at once, since a dispatch updates the application's state.
// Different applications may be created, dispatched and destroyed
// concurrently from different threads.
//
// "Not supported yet (9)" marks what this build of the library refuses at
// creation with kResultNotSupportedYet.
#ifndef SPEKT_SPEKT_H
#define SPEKT_SPEKT_H

// The caller chooses the OpenCL API version (CL_TARGET_OPENCL_VERSION, or the
// OpenCL headers' default); the library needs at least 1.2.
#include <CL/cl.h>
#if !defined(CL_VERSION_1_2)
#error "spekt.h needs the OpenCL 1.2 API or later: define CL_TARGET_OPENCL_VERSION as 120 or higher"
#endif

#include <stdint.h>

// SPEKT_VERSION_MAJOR, SPEKT_VERSION_MINOR, SPEKT_VERSION_PATCH.
#include "spekt/spekt_version.h"
// The version as one number, major * 10000 + minor * 100 + patch.
#define SPEKT_VERSION (SPEKT_VERSION_MAJOR * 10000 + SPEKT_VERSION_MINOR * 100 + SPEKT_VERSION_PATCH)

// Marks the functions the library exports; everything else is hidden.
#if defined(__GNUC__) || defined(__clang__)
#define SPEKT_API __attribute__((visibility("default")))
#else
#define SPEKT_API
#endif

// In C++ an enumeration takes the type of the values it names, so its
// constants mix with ResultCode and int without conversions; C99 enumeration
// constants are int.
#ifdef __cplusplus
#define SPEKT_ENUM_TYPE(type) : type
#else
#define SPEKT_ENUM_TYPE(type)
#endif

// Places of an application's cache of Rader spectra (TransformApp,
// raderKernelPrime). Fixed, so that the record stays plain: four axis (or
// Bluestein padded) lengths below 2^32 have at most 26 distinct prime
// factors between them; a creation that would need more places stops with
// kResultTooManyRaderPrimes.
#define SPEKT_RADER_SPECTRUM_CACHE_ENTRIES 30

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ResultCode;

// ---------------------------------------------------------------------------
// Result codes, one per line in numeric order. resultCodeText() gives the
// meaning of each as text.
// ---------------------------------------------------------------------------
enum SpektResult SPEKT_ENUM_TYPE(uint32_t) {
    kResultSuccess = 0,
    kResultAllocationFailed = 1,
    kResultCodeBufferFull = 2,
    kResultFormatFailed = 3,
    kResultPlanMissing = 4,
    kResultUnsupportedTypes = 6,
    kResultTooManyDimensions = 7,
    kResultAppNotZeroFilled = 8,
    // Returned by an operation that this build of the library does not provide yet.
    kResultNotSupportedYet = 9,
    kResultNoDevice = 1002,
    kResultInverseOfForwardOnly = 1006,
    kResultForwardOfInverseOnly = 1007,
    kResultNoContext = 1008,
    kResultSaveAndLoadImage = 1010,
    // The application image is damaged (truncated, wrong size word, failed
    // checksum, trailing bytes), was built for another configuration or device,
    // or holds more or fewer entries than this configuration builds.
    kResultImageInvalid = 1012,
    // ---- device support of the precision (checked at creation) ----
    // precisionHalf on a device without the cl_khr_fp16 extension.
    kResultHalfNotOnDevice = 1013,
    // A double-precision flag on a device without the cl_khr_fp64 extension.
    kResultDoubleNotOnDevice = 1014,
    kResultNoDimensions = 2001,
    kResultNoAxisLength = 2002,
    kResultZeroBufferSize = 2003,
    kResultNoBuffer = 2004,
    kResultZeroTempBufferSize = 2005,
    kResultNoTempBuffer = 2006,
    kResultZeroInputBufferSize = 2007,
    kResultNoInputBuffer = 2008,
    kResultZeroOutputBufferSize = 2009,
    kResultNoOutputBuffer = 2010,
    kResultZeroKernelBufferSize = 2011,
    kResultNoKernelBuffer = 2012,
    kResultNoImageData = 2013,
    kResultNoPaddingTable = 2014,
    kResultNoApp = 2015,
    kResultTempBufferTooSmall = 2016,
    // A Bluestein padded length (caller's table or forcedPaddedLength) below
    // 2N-1, which cannot hold the linear convolution (planner).
    kResultPaddedLengthTooShort = 2017,
    // bufferCount, tempBufferCount, inputBufferCount, outputBufferCount or
    // kernelBufferCount above 1: the kernels address exactly one buffer per slot.
    kResultMultipleBuffers = 2018,
    // coalescingBytes set by the caller below the size of one compute element.
    kResultCoalescingTooSmall = 2019,
    // No DispatchArgs, or no queue in it, at dispatch.
    kResultNoQueue = 2020,
    // ---- untrusted input (sizes, offsets, images, lengths, directions) ----
    // A given bufferSizes entry, or the cl_mem bound at dispatch, holds fewer
    // bytes than the configured layout addresses (offset, lengths, strides,
    // batch, components, element size).
    kResultBufferTooSmall = 2021,
    kResultInputBufferTooSmall = 2022,
    kResultOutputBufferTooSmall = 2023,
    kResultKernelBufferTooSmall = 2024,
    // A buffer offset that is not a whole number of the buffer's elements.
    kResultOffsetNotWholeElements = 2025,
    // loadImage with imageSize 0: the library cannot know how many bytes the
    // caller holds at imageData.
    kResultNoImageSize = 2026,
    // localMemorySize below one coalesced transaction of compute elements.
    kResultLocalMemoryTooSmall = 2027,
    // localMemorySize set above the device's local memory.
    kResultLocalMemoryTooLarge = 2028,
    // An axis (or a caller's Bluestein padded length) longer than any plan of at
    // most three kernels holds, or a buffer layout (lengths, strides, batch,
    // components) addressing more than 2^63 - 1 bytes.
    kResultShapeTooLarge = 2029,
    // A dispatch direction other than -1 (forward) or 1 (inverse).
    kResultInvalidDirection = 2030,
    // A non-zero DispatchArgs offset that differs from the configured one
    // without offsetsAtDispatch: the kernels hold the configured offsets.
    kResultOffsetNeedsOffsetsAtDispatch = 2031,
    // clGetMemObjectInfo(CL_MEM_SIZE) failed for a buffer bound at dispatch.
    kResultBufferSizeUnknown = 2032,
    // registerMultiplierLimit set above 16 (it scales every capacity the planner
    // searches through).
    kResultMultiplierLimitTooLarge = 2033,
    // precisionHalfMemoryOnly with a kernel that reads half and writes single
    // values (or the reverse) in the same buffer with several work groups
    // (see precisionHalfMemoryOnly).
    kResultHalfMemoryOnlyInPlace = 2034,
    kResultNoDecomposition = 3002,
    // An application would need the inner-transform spectra of more distinct
    // Rader primes than its cache holds (raderKernelPrime,
    // SPEKT_RADER_SPECTRUM_CACHE_ENTRIES entries).
    kResultTooManyRaderPrimes = 3003,
    kResultNothingToTransform = 3005,
    kResultCreateBufferFailed = 4001,
    kResultCreateKernelFailed = 4017,
    // ---- the sub-applications that make the Rader and Bluestein spectra ----
    // clFinish failed after a sub-application ran.
    kResultFinishFailed = 4028,
    // A blocking write or read of a table buffer failed.
    kResultTransferFailed = 4029,
    kResultCreateProgramFailed = 4030,
    kResultBuildProgramFailed = 4031,
    kResultEnqueueKernelFailed = 4039,
    kResultSetKernelArgFailed = 4047,
    // Creating or releasing the queue of a sub-application failed.
    kResultCreateQueueFailed = 4048,
    kResultReleaseQueueFailed = 4049,
    kResultConfigDeviceInfoFailed = 4051,
};

// Meaning of a result code of the library as text; never null ("unknown
// result code" for values that no library operation returns).
SPEKT_API const char* resultCodeText(ResultCode code);

// SPEKT_VERSION of the library that is linked, which may differ from the
// header a caller compiled against.
SPEKT_API uint32_t spektVersion(void);

// ---------------------------------------------------------------------------
// TransformConfig: the caller's description of one transform. All integers
// are unsigned 64-bit unless stated; a "flag" is non-zero for on. Leave a
// field zero for its default. The library never writes the caller's record;
// createTransformApp copies it, with the defaults applied, into
// TransformApp.configuration.
// ---------------------------------------------------------------------------
typedef struct TransformConfig {
    // ---- shape and device ----
    // Number of axes, 1 to 4. Required: 0 gives 2001, above 4 gives 7.
    uint64_t dimensionCount;
    // Length of each axis. [0] is required (0 gives 2002); the others
    // default to 1. An axis of length 1 is not transformed (see omitAxis).
    uint64_t axisLength[4];
    // Points to the caller's device. Required (1002). The handle is copied
    // and retained: see the top of this file.
    cl_device_id* deviceRef;
    // Points to the caller's context of that device. Required (1008). The
    // handle is copied and retained: see the top of this file.
    cl_context* contextRef;

    // ---- buffers ----
    // Each *Sizes field points to *Count byte sizes, one per buffer (read
    // during creation only; a missing array is allowed). Each buffer field
    // points to the caller's cl_mem, whose handle the library copies and
    // retains at creation (see the top of this file). Strides are in
    // elements, offsets in bytes. Counts above 1 are rejected before a size
    // is read. A given size must cover the buffer's offset plus every element
    // its layout addresses (lengths, strides, batch, components).

    // Flag: the caller supplies tempBuffer (and tempBufferSizes). Off: the
    // library creates, owns and releases a temporary buffer when the plan
    // needs one.
    uint64_t callerTempBuffer;
    // Number of main buffers. Default 1; above 1 gives 2018.
    uint64_t bufferCount;
    // Number of temporary buffers, with callerTempBuffer. Default 1; above 1
    // gives 2018.
    uint64_t tempBufferCount;
    // Number of input buffers, with separateInputBuffer (otherwise
    // bufferCount). Default 1; above 1 gives 2018.
    uint64_t inputBufferCount;
    // Number of output buffers, with separateOutputBuffer (otherwise
    // bufferCount). Default 1; above 1 gives 2018.
    uint64_t outputBufferCount;
    // Number of convolution kernel buffers, with convolution. Default 1;
    // above 1 gives 2018.
    uint64_t kernelBufferCount;
    // Byte sizes of the main buffers. Optional; a zero entry gives 2003.
    uint64_t* bufferSizes;
    // Byte sizes of the caller's temporary buffers, with callerTempBuffer
    // (ignored otherwise). A zero entry gives 2005; smaller than the plan
    // needs gives 2016.
    uint64_t* tempBufferSizes;
    // Byte sizes of the input buffers, with separateInputBuffer (otherwise
    // bufferSizes). A zero entry gives 2007.
    uint64_t* inputBufferSizes;
    // Byte sizes of the output buffers, with separateOutputBuffer (otherwise
    // bufferSizes). A zero entry gives 2009.
    uint64_t* outputBufferSizes;
    // Byte sizes of the convolution kernel buffers, with convolution. A zero
    // entry gives 2011.
    uint64_t* kernelBufferSizes;
    // The main data buffer; the transform works in place in it unless
    // separate buffers are set. Required at dispatch (2004), here or in
    // DispatchArgs.
    cl_mem* buffer;
    // The caller's temporary buffer, with callerTempBuffer (ignored
    // otherwise). Required at dispatch (2006), here or in DispatchArgs.
    cl_mem* tempBuffer;
    // Separate input, with separateInputBuffer; otherwise the input is
    // buffer. Required at dispatch with the flag (2008).
    cl_mem* inputBuffer;
    // Separate output, with separateOutputBuffer; otherwise the output is
    // buffer. Required at dispatch with the flag (2010).
    cl_mem* outputBuffer;
    // The convolution kernel, with convolution. Required at dispatch with
    // convolution (2012).
    cl_mem* kernelBuffer;
    // Byte offsets at which the data starts in each buffer, a whole number of
    // elements (else 2025). Default 0.
    // Without offsetsAtDispatch they are compiled into the kernels; with it
    // the kernels take them as parameters (see DispatchArgs).
    uint64_t bufferOffset;
    uint64_t tempBufferOffset;
    uint64_t inputBufferOffset;
    uint64_t outputBufferOffset;
    uint64_t kernelBufferOffset;
    // Flag: the offsets are kernel parameters set at dispatch instead of
    // constants compiled into the kernels. Default off.
    uint64_t offsetsAtDispatch;

    // ---- tuning and kind ----
    // Bytes one memory transaction should cover. Default by the device's
    // vendor: 32 on AMD and NVIDIA, 64 elsewhere; doubled with precisionHalf.
    // A value below one compute element gives 2019.
    uint64_t coalescingBytes;
    // Threads per work-group that the kernel setup aims at. Default 128.
    uint64_t targetGroupThreads;
    // Number of shared-memory banks. Default 32.
    uint64_t sharedBankCount;
    // Flag, with separateInputBuffer: the inverse transform writes its result
    // back into inputBuffer and does not read from it. Default off.
    uint64_t inverseToInputBuffer;
    // Number of transforms in the batch. Default 1.
    uint64_t batchCount;
    // Flag: kernels index memory with 64-bit integers. Default: on when the
    // largest buffer (offset included), the data described by the shape or
    // the planned temporary buffer holds 2^32 scalars or more; a non-zero
    // value forces it on.
    uint64_t wideIndexing;
    // Flags: the axis is not transformed. Default off, but an axis of length
    // 1 is always omitted, except axis 0 with realToComplex; with
    // convolution exactly the given flags apply. Omitting every axis, or
    // (with convolution) the first or last axis, or axis 0 with
    // realToComplex, gives 3005.
    uint64_t omitAxis[4];
    // When positive, enlarges the planner's capacity estimate for the first
    // kernel of strided axes. Signed 32-bit. Default 0, -1 (off) with a
    // cosine or sine type; a non-zero value wins.
    int32_t stridedGroupDivisor;
    // Fills the gap after the 32-bit field, so a record initialised with {}
    // is zero in every byte. Keep it 0.
    uint32_t reservedZero;
    // Per axis: transforms one work-group handles, instead of the automatic
    // choice. Default 0 (automatic).
    uint64_t transformsPerGroup[4];
    // Precision flags; all off means single precision. The double flags need
    // a device with cl_khr_fp64 (1014 otherwise).
    // Flag: double-precision compute and storage.
    uint64_t precisionDouble;
    // Flag: double-double compute and storage (about 32 significant digits).
    // Needs cl_khr_fp64 (1014 otherwise). Real transforms keep their reals in
    // double-double memory only in a later version (9).
    uint64_t precisionDoubleDouble;
    // Flag: double-double compute, double storage. Needs cl_khr_fp64.
    uint64_t precisionDoubleDoubleCompute;
    // Flag: half-precision storage, single-precision compute. Half values are
    // read and written with vload_half/vstore_half, so no extension is needed.
    uint64_t precisionHalf;
    // Flag, with precisionHalf: half precision only where data enters and
    // leaves memory (the first kernel's input and the last kernel's output);
    // intermediate storage in single precision, so buffers hold single values.
    // The kernel that widens half to single (or narrows back) must not read
    // and write the same buffer with several work groups, whose wider writes
    // would overwrite input other groups have not read: creation fails with
    // kResultHalfMemoryOnlyInPlace then (use separateInputBuffer for the
    // forward and inverseToInputBuffer for the inverse).
    uint64_t precisionHalfMemoryOnly;
    // Flag: double-precision compute, single-precision storage.
    uint64_t precisionDoubleCompute;
    // Flag: real-to-complex forward, complex-to-real inverse. Not supported
    // yet (9).
    uint64_t realToComplex;
    // Cosine transform type 1 to 4, 0 = none. Not supported yet (9).
    uint64_t cosineTransformType;
    // Sine transform type 1 to 4, 0 = none. Not supported yet (9).
    uint64_t sineTransformType;
    // Flag, real-to-complex: two real sequences are never packed into one
    // complex transform. Also set by noEvenLengthSplit.
    uint64_t noTwoForOnePacking;
    // Flag, real-to-complex: an even length is not split into a half-length
    // complex transform plus a post-processing kernel.
    uint64_t noEvenLengthSplit;
    // Flag: the inverse transform divides its result by the transform length.
    // Default off.
    uint64_t normalizeInverse;
    // Flag: no reordering pass on axes split over several kernels: the forward
    // leaves such an axis in the kernels' digit order. With kernel lengths
    // L0, L1, position k0 + L0*k1 holds spectrum index k1 + L1*k0 (three
    // kernels: k0 + L0*k1 + L0*L1*k2 holds k2 + L2*k1 + L2*L1*k0). The
    // inverse takes that order back. Needs no temporary buffer. Default off.
    uint64_t keepUploadOrder;
    // Signed: 1 = twiddle factors come from precomputed device tables, -1 =
    // computed in the kernel. Default by vendor: 1 on Intel; elsewhere 1 with
    // a double flag, else -1. Forced to 1 by double-double and by a positive
    // twiddleTable4Step.
    int64_t twiddleTableMode;
    // Signed: 1 = the twiddle factors between the kernels of a multi-kernel
    // axis also come from tables. Default twiddleTableMode; -1 whenever
    // twiddleTableMode is -1; 1 with double-double.
    int64_t twiddleTable4Step;
    // Flag: only the forward plan is built; an inverse dispatch gives 1006.
    uint64_t forwardOnly;
    // Flag: only the inverse plan is built; a forward dispatch gives 1007.
    uint64_t inverseOnly;
    // Element strides of the axes in buffer. Default: [0] = axisLength[0]
    // (axisLength[0]/2+1 with realToComplex), [k] = [k-1] * axisLength[k].
    uint64_t bufferStride[4];
    // Flag: the input is read from inputBuffer with inputBufferStride.
    uint64_t separateInputBuffer;
    // Flag: the output is written to outputBuffer with outputBufferStride.
    uint64_t separateOutputBuffer;
    // Element strides of the input. Default: [0] = axisLength[0]
    // (axisLength[0]+2 with realToComplex and no separateInputBuffer),
    // [k] = [k-1] * axisLength[k].
    uint64_t inputBufferStride[4];
    // Element strides of the output, defaults as inputBufferStride with
    // separateOutputBuffer.
    uint64_t outputBufferStride[4];
    // Axis length from which an axis is split into two kernels. Default the
    // vendor's threeKernelThreshold. Axes split over several kernels are not
    // supported yet (9).
    uint64_t twoKernelThreshold;
    // Axis length from which an axis is split into three kernels. Default
    // 0x80000 (0x40000 with precisionDouble; 0x400001 on NVIDIA; 0x80000 with
    // double-double).
    uint64_t threeKernelThreshold;
    // Flag: axis 0 is planned like the strided axes. Default off.
    uint64_t noContiguousAxis;
    // Flag: every dispatched kernel's source text is printed to standard
    // output.
    uint64_t printKernelSource;
    // Flag: the buffers each dispatched kernel reads and writes are printed
    // to standard output.
    uint64_t printBufferRoles;
    // Flag: creation also builds an application image (all kernel binaries
    // and tables) in TransformApp.imageData / imageBytes. With loadImage
    // gives 1010.
    uint64_t saveImage;
    // Flag: the kernels are built from the image at imageData instead of
    // being compiled. Without imageData gives 2013; an image that does not
    // fit this configuration and device gives 1012.
    uint64_t loadImage;
    // The image to load (the caller's; see imageSize). Read during creation
    // only, not kept.
    const void* imageData;
    // Bluestein lengths are not supported yet (9); the next five fields
    // choose their padded length.
    // Largest prime allowed in a padded length; non-zero disables the padding
    // table. Default 0.
    uint64_t paddingMaxPrime;
    // Padded length to use. Default 0 (chosen). Below 2N-1 gives 2017.
    uint64_t forcedPaddedLength;
    // Rows of the caller's padding table. Default 0: the built-in table.
    uint64_t callerPaddingRows;
    // The caller table's axis-length thresholds and padded lengths, with
    // callerPaddingRows (missing: 2014). Read during creation only.
    uint64_t* paddingThresholds;
    uint64_t* paddedLengths;
    // Rader lengths are not supported yet (9); the next four fields choose
    // which primes use Rader's algorithm.
    // Primes below it are radices; from it upwards Rader or Bluestein.
    // Default 17; 11 with double-double (the caller's value is then ignored).
    uint64_t firstRaderPrime;
    // Primes below it may use Rader by direct multiplication. Default 17; 89
    // on AMD and NVIDIA; 29 with double-double.
    uint64_t raderMultiplyBound;
    // Primes from it upwards may use Rader through an inner transform.
    // Default 17; on AMD 19 with double-double, 29 with precisionDouble or
    // precisionDoubleCompute.
    uint64_t raderFftLowerBound;
    // Primes from it upwards go to Bluestein's algorithm. Default 16384.
    uint64_t raderUpperBound;
    // Native zero padding, per axis: zeroPadAxis set means indices
    // zeroPadStart to zeroPadEnd - 1 of the axis are zeros. Default off.
    uint64_t zeroPadAxis[4];
    uint64_t zeroPadStart[4];
    uint64_t zeroPadEnd[4];
    // Flag. On: the zero regions lie in the transformed data (the forward
    // transform skips writing them, the inverse reading them). Off: the
    // forward transform skips reading them, the inverse writing them.
    uint64_t zeroPadMode;
    // Flag: forward transform, multiplication by the kernel spectra in
    // kernelBuffer and inverse transform, all in one forward dispatch
    // (kForward; the inverse direction is not part of a convolution).
    // Output component j of an output becomes the inverse transform of
    //     sum over the inputs i of K[j, i] * X_i
    // (X_i the spectrum of input component i); with normalizeInverse the
    // inverse transform is divided by the points, as an inverse dispatch is.
    // Kernel buffer layout, in complex elements of the memory precision
    // (single with precisionDoubleCompute, half with precisionHalf), with
    // the strides of buffer (bufferStride): one block per slot at
    // bufferStride[dimensionCount - 1] apart, one set of slots per kernel
    // index (kernelCount > 1) or else per batch entry. Slots per set:
    // F * F with F = convolutionComponents >= 2, the slot of output j and
    // input i being j * F + i; with kernelSymmetric F * (F + 1) / 2, the upper
    // triangle row by row, slot a * F - a * (a + 1) / 2 + b for
    // a = min(i, j), b = max(i, j); with F = 1 one slot per component (each
    // component convolved with its own kernel). Inside a block the spectrum
    // lies where the forward transform of this system leaves it; on an axis
    // split over several kernels that is the kernels' digit order, so make
    // the spectra with a kernel application (kernelAppFlag) of the same
    // system, componentCount = slots per set and batchCount = sets. With
    // kernelCount > 1 the outputs of kernel k follow one another from
    // buffer's start (k * componentCount blocks in), so buffer must hold
    // kernelCount * componentCount blocks. Refused with 9: double-double,
    // precisionHalfMemoryOnly, separateOutputBuffer, zeroPadMode, four
    // dimensions, realToComplex in one dimension, forwardOnly (the inverse
    // part runs the inverse plan's kernels), kernelCount > 1 with
    // batchCount > 1, an axis with Bluestein's algorithm or Rader stages, and
    // a kernel whose work group would keep more than 65536 values. A
    // convolution (or kernel application) plans its axes with room for at
    // most 16384 values per kernel, so its axes split sooner than a plain
    // transform's.
    uint64_t convolution;
    // With convolution, when exactly 1: the multiplication takes the
    // conjugate of every input spectrum (K * conj(X): correlation). Other
    // values have no effect.
    uint64_t convolutionConjugate;
    // Flag, with convolution: each output's sum of products is scaled to
    // unit magnitude before the inverse transform.
    uint64_t normalizeConvolution;
    // Interleaved components per element position. Default 1.
    uint64_t componentCount;
    // With convolution: when at least 2 it replaces componentCount. Default 1.
    uint64_t convolutionComponents;
    // Flag, with convolution: the kernel of input i and output j is that of
    // input j and output i, stored once (slots: see convolution).
    uint64_t kernelSymmetric;
    // Number of convolution kernels (outputs), with convolution. Default 1.
    uint64_t kernelCount;
    // Flag: the application makes convolution kernel spectra: a forward
    // transform of buffer planned as a convolution of the same system plans
    // (reorderUploads off), so that its output is in the convolution's
    // order. Double-double is refused with 9.
    uint64_t kernelAppFlag;
    // How many times more elements one thread may hold than one shared-memory
    // pass allows. Default by vendor: AMD 2 (4 with less than 64 KiB local
    // memory), NVIDIA 4, Intel 1 (2 with less than 64 KiB), others 1.
    // Forced to 1 with realToComplex, cosine, sine, convolution, kernelAppFlag.
    uint64_t registerMultiplierLimit;
    // Flag: the multiplier may be used for lengths that are not powers of
    // two. Default off; forced off where registerMultiplierLimit is forced.
    uint64_t multiplierForNonPow2;
    // Multiplier limit for axes with several kernels. Always 1 (the caller's
    // value is ignored).
    uint64_t multiplierLimitMultiUpload;

    // ---- filled by the library during creation ----
    // In the caller's record these are ignored, except where "a non-zero
    // value wins" says otherwise.
    // Largest work-group count per launch in each dimension: all bits set
    // (no limit).
    uint64_t maxGroupCount[3];
    // The device's CL_DEVICE_MAX_WORK_ITEM_SIZES, entries 0 to 2.
    uint64_t maxWorkItemSizes[3];
    // The device's CL_DEVICE_MAX_WORK_GROUP_SIZE; a non-zero value wins.
    uint64_t maxWorkGroupSize;
    // The device's CL_DEVICE_LOCAL_MEM_SIZE (16 bytes less on NVIDIA, at most
    // 0x29000 with a cosine or sine type); a non-zero value wins.
    uint64_t localMemorySize;
    // Largest power of two not above localMemorySize.
    uint64_t localMemoryPow2;
    // 64 on AMD, 32 elsewhere.
    uint64_t waveSize;
    // Flag: the kernel setup halves the transforms per work-group when a
    // group would fill the local memory. Only the caller sets it; default off.
    uint64_t halveFullGroups;
    // Set when the plan needs a temporary buffer.
    uint64_t tempBufferRequired;
    // Flag: the planner may reorder the kernels of an axis. On unless
    // keepUploadOrder, off with convolution or kernelAppFlag; a non-zero
    // value wins.
    uint64_t reorderUploads;
    // Bytes of each kernel's source text buffer. Default 4000000; a non-zero
    // value wins.
    uint64_t codeBufferBytes;
    // Bytes of the generator's fragment buffer. Default 5000; a non-zero
    // value wins.
    uint64_t fragmentBufferBytes;
    // The built-in Bluestein padding table (without callerPaddingRows): its
    // rows, thresholds and lengths, owned by the library.
    uint64_t paddingTableRows;
    uint64_t* paddingTableThresholds;
    uint64_t* paddingTableLengths;
    // Flag: twiddle tables are switched on when Rader stages exist. Always on.
    uint64_t raderForcesTables;
    // The device's CL_DEVICE_VENDOR_ID.
    uint64_t vendorId;
    // Set by every dispatch to DispatchArgs.queue; read only during that
    // dispatch (afterwards it may point to memory that is gone).
    cl_command_queue* queueRef;

    // Bytes the caller holds at imageData; required with loadImage (0 gives
    // kResultNoImageSize), since nothing else bounds the reads of the image.
    uint64_t imageSize;

    // Kernels whose work-items hold whole sequences in their registers read
    // and write them straight between global memory and registers, without
    // the shared-memory round trip and its barriers: 1 on, -1 off, 0
    // (default) by the device's type: on for CPU devices, off elsewhere. A
    // non-zero value wins.
    int64_t sequencePerItemDirect;

    // Kernels whose stages exchange through shared memory keep it as planes
    // of real and imaginary parts, without bank padding, and address it, the
    // buffers and the twiddle table part by part at positions that grow
    // linearly with the work-item, so that a compiler which runs a work-group
    // as loops over its work-items can pack neighbouring items into vector
    // lanes: 1 on, -1 off, 0 (default) by the device's type: on for CPU
    // devices, off elsewhere. A non-zero value wins. Taken only by
    // complex-to-complex power-of-two axes on one kernel.
    int64_t affineSharedLayout;
    // Shared-memory kernels of plain complex axes run each work-item's
    // butterflies this many at a time as vector lanes, with the real and the
    // imaginary parts in separate vectors and separate shared arrays: 2, 4 or
    // 8 lanes, -1 off, 0 (default) by the device's type and the precision (on
    // for CPU devices, off elsewhere). A non-zero value wins; kernels the
    // lane form does not cover keep their usual text.
    int64_t laneVectorWidth;
    // Largest estimated bytes of private values (every work-item's registers,
    // kept across barriers) that one work-group may hold; longer axes are
    // split over more kernels and groups take fewer transforms. 0 (default)
    // by the device's type: 3 MiB on CPU devices, whose drivers keep these
    // values on a worker thread's stack (8 MiB by default), no bound
    // elsewhere. A non-zero value wins (a program that gives its threads
    // larger stacks may raise it).
    uint64_t groupPrivateBytes;
    // One-kernel complex axes of 2 to 128 points (powers of two) give each
    // work-item one whole sequence, held as vectors of consecutive positions
    // and transformed in its registers (no shared memory, no barrier); up to
    // 8 points an item holds one vector of 8 positions, 8 / N whole
    // sequences, so the sequences must fill whole vectors: 1 on, -1 off, 0
    // (default) by the device's type: on for CPU devices, off elsewhere. A
    // non-zero value wins; axes the form does not cover keep their usual
    // kernels.
    int64_t sequenceInLanes;
    // One-kernel complex axes whose lengths are not powers of two run the
    // lanes of every vector across this many neighbouring sequences of a
    // group (2, 4 or 8; fewer where the group's shared memory would not
    // fit), their stages' radices at most 16 with prime factors at most 13:
    // -1 off, 0 (default) by the device's type and the precision (8 on CPU
    // devices, off elsewhere). A non-zero value wins; axes the form does not
    // cover keep their usual kernels.
    int64_t sequencesAcrossLanes;
    // The later kernels of a complex axis 0 split over several kernels give
    // each work-item this many neighbouring sequences as the lanes of
    // vectors (4 or 8), so that every load and store of the buffers is one
    // whole vector and every butterfly runs on all of them at once: -1 off,
    // 0 (default) by the device's type (8 for CPU devices, off elsewhere). A
    // non-zero value wins; kernels the form does not cover keep their usual
    // text.
    int64_t splitSequenceLanes;
    // The first kernel of a complex axis 0 split over several kernels runs
    // its stages as vector lanes within each sequence (laneVectorWidth lanes,
    // a group of that many sequences), reads its sequences as whole vectors
    // and writes the axis's transposed order as whole vectors across them:
    // 1 on, -1 off, 0 (default) by the device's type (on for CPU devices, off
    // elsewhere). A non-zero value wins; kernels the form does not cover keep
    // their usual text.
    int64_t splitFirstLanes;
    // The first kernel of a complex axis 0 split over several kernels, where
    // its work-items are neighbouring sequences (affineSharedLayout), holds
    // at most this many sequences per work-group (fewer where its length
    // needs): -1 as many as fill 32 KiB, at least 8; 0 (default) by the
    // device's type (4 on CPU devices, -1 elsewhere). A non-zero value wins.
    int64_t splitFirstGroupSequences;
} TransformConfig;

// The library's plan of one direction; opaque to callers.
typedef struct DirectionPlan DirectionPlan;
// The library's copies of the caller's OpenCL handles; opaque to callers.
typedef struct KeptHandles KeptHandles;

// ---------------------------------------------------------------------------
// TransformApp: one application. The caller owns the memory and zero-fills
// it before createTransformApp (8 otherwise); from then on only the library
// writes it. The library owns everything it points to; of the caller's
// device, context and buffers it holds references (see the top of this file),
// and configuration's size arrays and image address are the caller's. The
// record may be moved or copied as bytes (it holds no pointer into itself),
// but only one copy may be used and destroyed.
// ---------------------------------------------------------------------------
typedef struct TransformApp {
    // The caller's record with the defaults and device values applied.
    TransformConfig configuration;
    // Plan of the forward direction; absent with inverseOnly.
    DirectionPlan* forwardPlan;
    // Plan of the inverse direction; absent with forwardOnly.
    DirectionPlan* inversePlan;
    // Batch count folded into the second dimension of a batched 1-D transform.
    uint64_t foldedBatch;
    // First and last axis that is transformed (see omitAxis).
    uint64_t firstAxis;
    uint64_t lastAxis;
    // Per axis: Bluestein's algorithm is used.
    uint64_t usesBluestein[4];
    // Per axis and kernel: device table of generator powers for Rader stages.
    cl_mem raderPowBuffers[4][4];
    // Per axis: the Bluestein chirp multiplication table and the transformed
    // chirp kernels of the forward and inverse direction.
    cl_mem bluesteinMultiplyBuffer[4];
    cl_mem bluesteinKernelForward[4];
    cl_mem bluesteinKernelInverse[4];
    // Byte sizes of raderPowBuffers and of the Bluestein buffers.
    uint64_t raderPowBytes[4][4];
    uint64_t bluesteinBufferBytes[4];
    // Per axis: host copy of the Bluestein tables, kept only while an image
    // is being saved.
    void* bluesteinHostData[4];
    uint64_t bluesteinHostBytes[4];
    // Cache of the spectra that Rader stages by an inner FFT multiply with
    // (stages by direct multiplication need none), one per distinct prime
    // across both plans: the number used (at most
    // SPEKT_RADER_SPECTRUM_CACHE_ENTRIES, else 3003), and each one's prime,
    // byte size and data.
    uint64_t raderKernelCount;
    uint64_t raderKernelPrime[SPEKT_RADER_SPECTRUM_CACHE_ENTRIES];
    uint64_t raderKernelBytes[SPEKT_RADER_SPECTRUM_CACHE_ENTRIES];
    void* raderKernelData[SPEKT_RADER_SPECTRUM_CACHE_ENTRIES];
    uint64_t imageAuxOffset;     // offset of the first Rader table block
    uint64_t imageReadPosition;  // next byte to read while loading
    // Size of the image (loaded or built).
    uint64_t imageBytes;
    // With saveImage: the image built by this application, imageBytes long,
    // owned by the library (copy it before destroyTransformApp).
    void* imageData;

    // Image bookkeeping of the library.
    uint64_t imageFingerprint;      // what this application was built for
    uint64_t imageEntriesRead;      // kernel entries taken so far (loading)
    uint64_t imageEntriesExpected;  // kernel entries a marked image says it holds
    uint64_t imageMarked;           // the loaded image passed every check (readers need it)

    // ---- dispatch ----
    // Temporary buffer bound by the last dispatch: a DispatchArgs.tempBuffer
    // for its own dispatch only (not read after it), otherwise
    // configuration.tempBuffer (the copy of the caller's with
    // callerTempBuffer, else the one the library created and alone releases).
    // The dispatch never writes configuration.tempBuffer.
    cl_mem* dispatchTempBuffer;

    // The library's copies of the caller's handles (see the top of this
    // file); owned by the library.
    KeptHandles* keptHandles;
} TransformApp;

// ---------------------------------------------------------------------------
// DispatchArgs: one dispatch. Zero-fill it; a null buffer keeps the
// application's buffer. The record itself is not kept. The byte offsets are
// taken only with offsetsAtDispatch (then every one is taken, and 0 resets
// it); without it the kernels hold the configured offsets, so each offset
// here must be 0 or the configured value, else
// kResultOffsetNeedsOffsetsAtDispatch.
// ---------------------------------------------------------------------------
typedef struct DispatchArgs {
    // The caller's queue that receives the kernels: an in-order queue (the
    // kernels of a dispatch rely on its order). Required (2020); read only
    // during the dispatch.
    cl_command_queue* queue;
    // Its handle replaces the application's buffer, also for later
    // dispatches: copied and retained like configuration.buffer (the previous
    // one is released).
    cl_mem* buffer;
    // Temporary buffer bound for this dispatch only; neither retained nor
    // released by the library.
    cl_mem* tempBuffer;
    // Replace the application's inputBuffer (with separateInputBuffer;
    // otherwise the input is the buffer and this field is ignored),
    // outputBuffer (with separateOutputBuffer; otherwise ignored) and
    // kernelBuffer (with convolution), also for later dispatches: copied and
    // retained like them.
    cl_mem* inputBuffer;
    cl_mem* outputBuffer;
    cl_mem* kernelBuffer;
    // Byte offsets of the data in each buffer, used with offsetsAtDispatch.
    uint64_t bufferOffset;
    uint64_t tempBufferOffset;
    uint64_t inputBufferOffset;
    uint64_t outputBufferOffset;
    uint64_t kernelBufferOffset;
    // Events the first kernel of the dispatch waits for, as OpenCL's
    // num_events_in_wait_list and event_wait_list (the queue orders the
    // kernels after it). Default none (0 and null); a count without a list,
    // or a list without a count, gives 4039. Read during the dispatch only.
    uint64_t eventWaitCount;
    const cl_event* eventWaitList;
    // When not null, receives an event of the last kernel the dispatch
    // enqueued, complete when the whole dispatch is; the caller releases it
    // (clReleaseEvent). Receives null when the dispatch fails, also after
    // some kernels were enqueued.
    cl_event* event;
} DispatchArgs;

// Direction values of dispatchTransform.
enum SpektDirection SPEKT_ENUM_TYPE(int) { kForward = -1, kInverse = 1 };

// Validates config, fills the defaults from the device, plans, generates and
// builds every kernel (or loads them from config.imageData). On failure the
// record is left zero-filled with nothing allocated. A zero-filled config
// gives kResultNoDevice; a null app gives kResultNoApp.
SPEKT_API ResultCode createTransformApp(TransformApp* app, TransformConfig config);

// Enqueues every kernel of one direction (kForward or kInverse; any other
// value is kResultInvalidDirection) on args->queue, the first one after
// args->eventWaitList. Before the first kernel is enqueued, every buffer the
// kernels bind is checked to hold its offset plus the bytes the layout
// addresses (CL_MEM_SIZE). Never waits. Kernels enqueued before a failure
// stay enqueued.
SPEKT_API ResultCode dispatchTransform(TransformApp* app, int direction, const DispatchArgs* args);

// Releases everything the application holds and zero-fills the record.
// Harmless on a zero-filled record.
SPEKT_API void destroyTransformApp(TransformApp* app);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // SPEKT_SPEKT_H
