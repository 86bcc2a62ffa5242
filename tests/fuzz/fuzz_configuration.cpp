// Fuzz target of the configuration check and the planner: the input fills a
// TransformConfig and the facts of a made-up device, then the configuration
// is applied and, when it is accepted, both plans are made and every kernel's
// parameters set up, as creation does before it generates any text. No
// OpenCL call is made. Faults: sanitizer reports, and inputs that do not
// return (the loop's alarm, libFuzzer's -timeout).
//
// The harness keeps the caller's side of the contract: every size array has
// one entry, the caller's padding table as many rows as it says, imageSize
// no more bytes than imageData holds. Everything else is the input's.
#include <cstdlib>
#include <cstring>

#include "app/kernel_generation.h"
#include "app/app_lifecycle.h"
#include "config/apply_configuration.h"
#include "fuzz_bytes.h"
#include "fuzz_target.h"
#include "common/fake_device.h"
#include "planner/kernel_setup.h"

using namespace spekt::internal;

namespace {

using Scalar = uint64_t TransformConfig::*;

// Caller fields whose values reach the checks and the planner.
const Scalar kValueFields[] = {
    &TransformConfig::dimensionCount,     &TransformConfig::bufferCount,
    &TransformConfig::tempBufferCount,    &TransformConfig::inputBufferCount,
    &TransformConfig::outputBufferCount,  &TransformConfig::kernelBufferCount,
    &TransformConfig::bufferOffset,       &TransformConfig::tempBufferOffset,
    &TransformConfig::inputBufferOffset,  &TransformConfig::outputBufferOffset,
    &TransformConfig::kernelBufferOffset, &TransformConfig::coalescingBytes,
    &TransformConfig::targetGroupThreads, &TransformConfig::sharedBankCount,
    &TransformConfig::batchCount,         &TransformConfig::cosineTransformType,
    &TransformConfig::sineTransformType,  &TransformConfig::twoKernelThreshold,
    &TransformConfig::threeKernelThreshold, &TransformConfig::paddingMaxPrime,
    &TransformConfig::forcedPaddedLength, &TransformConfig::firstRaderPrime,
    &TransformConfig::raderMultiplyBound, &TransformConfig::raderFftLowerBound,
    &TransformConfig::raderUpperBound,    &TransformConfig::convolutionConjugate,
    &TransformConfig::componentCount,     &TransformConfig::convolutionComponents,
    &TransformConfig::kernelCount,        &TransformConfig::registerMultiplierLimit,
    &TransformConfig::multiplierLimitMultiUpload, &TransformConfig::maxWorkGroupSize,
    &TransformConfig::localMemorySize,    &TransformConfig::halveFullGroups,
    &TransformConfig::reorderUploads,     &TransformConfig::raderForcesTables,
};

const Scalar kFlagFields[] = {
    &TransformConfig::callerTempBuffer,     &TransformConfig::offsetsAtDispatch,
    &TransformConfig::inverseToInputBuffer, &TransformConfig::wideIndexing,
    &TransformConfig::precisionDouble,      &TransformConfig::precisionDoubleDouble,
    &TransformConfig::precisionDoubleDoubleCompute, &TransformConfig::precisionHalf,
    &TransformConfig::precisionHalfMemoryOnly, &TransformConfig::precisionDoubleCompute,
    &TransformConfig::realToComplex,        &TransformConfig::noTwoForOnePacking,
    &TransformConfig::noEvenLengthSplit,    &TransformConfig::normalizeInverse,
    &TransformConfig::keepUploadOrder,      &TransformConfig::forwardOnly,
    &TransformConfig::inverseOnly,          &TransformConfig::separateInputBuffer,
    &TransformConfig::separateOutputBuffer, &TransformConfig::noContiguousAxis,
    &TransformConfig::loadImage,            &TransformConfig::zeroPadMode,
    &TransformConfig::convolution,          &TransformConfig::normalizeConvolution,
    &TransformConfig::kernelSymmetric,      &TransformConfig::kernelAppFlag,
    &TransformConfig::multiplierForNonPow2,
};

constexpr uint64_t kPaddingRows = 4;
constexpr size_t kImageBytes = 256;

// What the configuration points at, filled from the input.
struct Pointed {
    uint64_t sizes[5][1];
    uint64_t thresholds[kPaddingRows];
    uint64_t lengths[kPaddingRows];
    uint8_t image[kImageBytes];
    cl_mem mem = nullptr;
};

uint64_t* sizeArray(FuzzBytes& in, uint64_t* one) {
    one[0] = in.value();
    return in.small(3) == 0 ? nullptr : one;
}

void fillShape(FuzzBytes& in, TransformConfig& c) {
    for (Scalar f : kValueFields) c.*f = in.value();
    for (Scalar f : kFlagFields) c.*f = in.small(1);
    c.dimensionCount = in.small(5);
    for (int k = 0; k < 4; k++) {
        c.axisLength[k] = in.value();
        c.omitAxis[k] = in.small(1);
        c.transformsPerGroup[k] = in.maybe(0);
        c.zeroPadAxis[k] = in.small(3) == 0;
        c.zeroPadStart[k] = in.value();
        c.zeroPadEnd[k] = in.value();
        uint64_t* strides[] = {c.bufferStride, c.inputBufferStride, c.outputBufferStride};
        for (uint64_t* s : strides) s[k] = in.maybe(0);
    }
    c.stridedGroupDivisor = static_cast<int32_t>(in.value());
    c.twiddleTableMode = static_cast<int64_t>(in.small(2)) - 1;
    c.twiddleTable4Step = static_cast<int64_t>(in.small(2)) - 1;
}

void fillPointers(FuzzBytes& in, TransformConfig& c, Pointed& p) {
    c.bufferSizes = sizeArray(in, p.sizes[0]);
    c.tempBufferSizes = sizeArray(in, p.sizes[1]);
    c.inputBufferSizes = sizeArray(in, p.sizes[2]);
    c.outputBufferSizes = sizeArray(in, p.sizes[3]);
    c.kernelBufferSizes = sizeArray(in, p.sizes[4]);
    c.buffer = c.tempBuffer = c.inputBuffer = c.outputBuffer = c.kernelBuffer = &p.mem;
    c.callerPaddingRows = in.small(kPaddingRows);
    for (uint64_t r = 0; r < kPaddingRows; r++) {
        p.thresholds[r] = in.value();
        p.lengths[r] = in.value();
    }
    c.paddingThresholds = in.small(7) == 0 ? nullptr : p.thresholds;
    c.paddedLengths = in.small(7) == 0 ? nullptr : p.lengths;
    for (size_t i = 0; i < kImageBytes; i++) p.image[i] = in.byte();
    c.imageData = in.small(7) == 0 ? nullptr : p.image;
    c.imageSize = in.small(kImageBytes);
}

DeviceFacts fillDevice(FuzzBytes& in, TransformConfig& c) {
    c.deviceRef = in.small(15) == 0 ? nullptr : fakeDeviceRef();
    c.contextRef = in.small(15) == 0 ? nullptr : fakeContextRef();
    const uint64_t vendors[] = {kVendorIdAmd, kVendorIdNvidia, kVendorIdIntel, kFakeVendorId};
    const uint64_t localSizes[] = {0, 8, 64, 1024, 16384, 32768, 49152, 65536, 1 << 20};
    // One read per statement: the order of reads is the order of the input.
    uint64_t vendor = vendors[in.small(3)];
    uint64_t localSize = localSizes[in.small(8)];
    DeviceFacts f = fakeFacts(vendor, localSize);
    f.maxWorkGroupSize = in.maybe(f.maxWorkGroupSize);
    for (int i = 0; i < 3; i++) f.maxWorkItemSizes[i] = in.maybe(f.maxWorkItemSizes[i]);
    return f;
}

// Plans every axis of one direction and sets up its kernels' parameters,
// in the order creation does; stops at the first failure.
void planDirection(TransformApp* app, DirectionPlan** slot, int inverse) {
    *slot = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    DirectionPlan* plan = *slot;
    if (plan == nullptr) return;
    uint64_t dims = app->configuration.dimensionCount;
    for (uint64_t a = 0; a < dims; a++) {
        if (planAxisWithRetry(app, plan, a) != kResultSuccess) return;
        if (app->usesBluestein[a] && plan->uploadCount[a] > 1 && copySecondChain(plan, a) != kResultSuccess) return;
    }
    refineWideIndexing(app, plan);
    int type = 0;
    for (uint64_t a = 0; a < dims; a++) {
        for (uint64_t u = 0; u < plan->uploadCount[a]; u++) setupKernelParameters(app, plan, a, u, inverse, 0, &type);
        if (app->usesBluestein[a] && plan->uploadCount[a] > 1)
            for (uint64_t u = 1; u < plan->uploadCount[a]; u++)
                setupKernelParameters(app, plan, a, u, inverse, 1, &type);
        if (a == 0 && plan->extraRealKernel) setupExtraRealKernelParameters(app, plan, inverse);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    TransformConfig c;
    memset(&c, 0, sizeof(c));
    Pointed pointed;
    DeviceFacts facts = fillDevice(in, c);
    fillShape(in, c);
    fillPointers(in, c, pointed);
    TransformApp* app = static_cast<TransformApp*>(calloc(1, sizeof(TransformApp)));
    if (app == nullptr) return 0;
    if (applyConfigurationWithFacts(app, c, &facts) == kResultSuccess) {
        if (!app->configuration.forwardOnly) planDirection(app, &app->inversePlan, 1);
        if (!app->configuration.inverseOnly) planDirection(app, &app->forwardPlan, 0);
    }
    destroyTransformApp(app);
    free(app);
    return 0;
}

namespace {

// Seeds: accepted configurations (1-D 1024, 2-D 97 x 8, a three-kernel
// length and a Bluestein length), written as the bytes the readers above take
// in their order, every other value at its default.
std::vector<uint8_t> seedFor(uint64_t dims, uint64_t first, uint64_t second) {
    std::vector<uint8_t> s = {1, 1, 3, 7};  // device, context; other vendor, 64 KiB
    auto value = [&s](uint64_t v) {
        s.push_back(0xFF);
        for (int i = 0; i < 8; i++) s.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto unset = [&](int count) {
        for (int i = 0; i < count; i++) {
            value(0);
            s.push_back(1);
        }
    };
    unset(4);  // the device's own work-group limits
    for (size_t i = 0; i < sizeof(kValueFields) / sizeof(kValueFields[0]); i++) value(0);  // defaults
    s.insert(s.end(), sizeof(kFlagFields) / sizeof(kFlagFields[0]), 0);                    // flags off
    s.push_back(static_cast<uint8_t>(dims));
    for (int k = 0; k < 4; k++) {
        value(k == 0 ? first : (k == 1 ? second : 1));
        s.push_back(0);  // not omitted
        unset(1);        // no transformsPerGroup
        s.push_back(1);  // no zero region
        value(0);
        value(0);
        unset(3);  // no strides
    }
    value(0);                      // stridedGroupDivisor
    s.insert(s.end(), {1, 1});     // both twiddle modes 0
    for (int i = 0; i < 5; i++) {  // no size arrays
        value(0);
        s.push_back(0);
    }
    s.push_back(0);                // no caller padding rows
    for (uint64_t r = 0; r < 2 * kPaddingRows; r++) value(0);
    s.insert(s.end(), {0, 0});     // padding table pointers
    s.insert(s.end(), kImageBytes, 0);
    s.insert(s.end(), {0, 0});     // no image, imageSize 0
    return s;
}

}  // namespace

std::vector<std::vector<uint8_t>> fuzzSeeds() {
    return {seedFor(1, 1024, 1), seedFor(2, 97, 8), seedFor(1, 8192 * 3, 1), seedFor(1, 4099, 1)};
}
