#include "config/device_query.h"
#include "app/support_gate.h"

#include <cstdlib>

#include "core/app_records.h"
#include "core/device_facts.h"

namespace spekt::internal {


namespace {

// A precision that the generated kernels can only declare when the device
// offers the extension; without it the compiler rejects the kernel text.
// Half is storage only here (single-precision compute, vload_half and
// vstore_half at the ends), so it needs no cl_khr_fp16; a kernel computing
// in half would add that row with 1013.
struct PrecisionNeed {
    uint64_t TransformConfig::*flag;
    const char* extension;
    ResultCode missing;
};

const PrecisionNeed kPrecisionNeeds[] = {
    {&TransformConfig::precisionDouble, "cl_khr_fp64", kResultDoubleNotOnDevice},
    {&TransformConfig::precisionDoubleCompute, "cl_khr_fp64", kResultDoubleNotOnDevice},
    {&TransformConfig::precisionDoubleDouble, "cl_khr_fp64", kResultDoubleNotOnDevice},
    {&TransformConfig::precisionDoubleDoubleCompute, "cl_khr_fp64", kResultDoubleNotOnDevice},
};

// Convolution settings that have not run: double-double, half kept only at
// the ends, a separate output buffer, the zero regions in the spectrum,
// four dimensions, one-dimensional real data, and
// several kernels over a batch (whose outputs would share one place).
const uint64_t TransformConfig::*const kConvolutionPending[] = {
    &TransformConfig::precisionDoubleDouble, &TransformConfig::precisionDoubleDoubleCompute,
    &TransformConfig::precisionHalfMemoryOnly, &TransformConfig::separateOutputBuffer,
    &TransformConfig::zeroPadMode,
};

bool convolutionNotBuilt(const TransformConfig& c) {
    if (!c.convolution && !c.kernelAppFlag) return false;
    if (c.precisionDoubleDouble || c.precisionDoubleDoubleCompute) return true;
    if (!c.convolution) return false;
    // The inverse part of the forward dispatch runs the inverse plan's kernels.
    if (c.forwardOnly) return true;
    for (const uint64_t TransformConfig::*field : kConvolutionPending)
        if (c.*field != 0) return true;
    if (c.dimensionCount > 3) return true;
    if (c.realToComplex && c.dimensionCount < 2) return true;
    return c.kernelCount > 1 && c.batchCount > 1;
}

// A convolution runs radix stages only: the multiplication has no Rader or
// Bluestein form, and the inverse part walks the first chain alone.
bool convolutionPlanNotBuilt(const TransformApp* app, const DirectionPlan* plan);

// Cosine and sine transforms run for types I to IV (one of the two set),
// without zero regions, double-double values or a real-to-complex axis.
bool cosineKindNotBuilt(const TransformConfig& c) {
    const uint64_t cosine = c.cosineTransformType, sine = c.sineTransformType;
    if (cosine == 0 && sine == 0) return false;
    const uint64_t type = cosine != 0 ? cosine : sine;
    const bool oneKind = (cosine == 0 || sine == 0) && type >= 1 && type <= 4;
    bool zeroRegion = false;
    for (uint64_t a = 0; a < 4; a++) zeroRegion = zeroRegion || c.zeroPadAxis[a] != 0;
    const bool doubleDoubleValues = c.precisionDoubleDouble || c.precisionDoubleDoubleCompute;
    return !oneKind || zeroRegion || doubleDoubleValues || c.realToComplex != 0;
}

// A split axis reads the reals in its first kernel to run and writes them in
// its last, the order the reordered uploads (and Bluestein's chains: the
// first chain's last kernel reads, the second chain's last kernel writes)
// keep.
bool cosineAxisNotBuilt(const TransformApp* app, const DirectionPlan* plan, uint64_t axis) {
    const TransformConfig& c = app->configuration;
    if (c.cosineTransformType == 0 && c.sineTransformType == 0) return false;
    if (plan->uploadCount[axis] < 2) return false;
    return !c.reorderUploads && !app->usesBluestein[axis];
}

ResultCode readExtensions(cl_device_id device, char** text) {
    size_t bytes = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, 0, nullptr, &bytes) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    *text = static_cast<char*>(calloc(bytes + 1, 1));
    if (*text == nullptr) return kResultAllocationFailed;
    if (clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, bytes, *text, nullptr) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    return kResultSuccess;
}

ResultCode checkPrecisionOnDevice(const TransformConfig& config) {
    bool needsQuery = false;
    for (const PrecisionNeed& need : kPrecisionNeeds) needsQuery = needsQuery || config.*need.flag != 0;
    if (!needsQuery) return kResultSuccess;
    if (config.deviceRef == nullptr) return kResultNoDevice;
    char* extensions = nullptr;
    ResultCode result = readExtensions(*config.deviceRef, &extensions);
    for (const PrecisionNeed& need : kPrecisionNeeds) {
        if (result != kResultSuccess) break;
        if (config.*need.flag != 0 && !extensionListHas(extensions, need.extension)) result = need.missing;
    }
    free(extensions);
    return result;
}

bool uploadHasRader(const AxisUpload& upload) {
    const KernelGenState& st = upload.state;
    if (st.raderCount > 0 || st.raderPresent) return true;
    for (int64_t i = 0; i < st.stageCount && i < kMaxKernelStages; i++)
        if (st.stageRader[i] != 0) return true;
    return false;
}

// Real steps of a split axis 0 (inside its kernels, types 700 and 800, or in
// the extra kernel after a split half length) need the spectrum in natural
// order, which an axis kept in upload order does not leave, and have not run
// with Bluestein's two kernel chains. The multi-kernel style on one kernel
// (noEvenLengthSplit, types 700 and 800 with one upload) has no memory paths.
// Reals kept in double-double memory have not been run. (Rader stages and
// Bluestein's padding in a one-kernel axis need only what the complex
// kernels need.)
bool realStepNotBuilt(const TransformApp* app, const DirectionPlan* plan) {
    const TransformConfig& c = app->configuration;
    if (!c.realToComplex) return false;
    if (c.precisionDoubleDouble) return true;
    if (plan->inKernelReal[0] && plan->uploadCount[0] == 1 && c.noEvenLengthSplit) return true;
    return plan->uploadCount[0] > 1 && (!c.reorderUploads || app->usesBluestein[0]);
}

// The half-length transform before the extra kernel reads and writes the
// reals of axis 0 in pairs. A zero region of the reals that splits a pair,
// or one in the spectrum (which the half-length transform does not hold),
// cannot be kept.
bool zeroRegionSplitsPairs(const TransformApp* app, const DirectionPlan* plan) {
    const TransformConfig& c = app->configuration;
    if (!plan->extraRealKernel || !c.zeroPadAxis[0] || c.zeroPadStart[0] >= c.zeroPadEnd[0]) return false;
    return c.zeroPadMode != 0 || c.zeroPadStart[0] % 2 != 0 || c.zeroPadEnd[0] % 2 != 0;
}

bool convolutionPlanNotBuilt(const TransformApp* app, const DirectionPlan* plan) {
    if (!app->configuration.convolution) return false;
    for (uint64_t a = 0; a < app->configuration.dimensionCount && a < 4; a++) {
        if (app->usesBluestein[a]) return true;
        for (uint64_t u = 0; u < plan->uploadCount[a]; u++)
            if (uploadHasRader(plan->uploads[a][u]) || plan->uploads[a][u].state.registerMultiplier > 1) return true;
    }
    return false;
}

}  // namespace

ResultCode checkConfigurationSupported(const TransformApp* app) {
    const TransformConfig& config = app->configuration;
    ResultCode result = checkPrecisionOnDevice(config);
    if (result != kResultSuccess) return result;
    if (convolutionNotBuilt(config) || cosineKindNotBuilt(config)) return kResultNotSupportedYet;
    return kResultSuccess;
}

ResultCode checkPlanSupported(const TransformApp* app, const DirectionPlan* plan) {
    if (plan == nullptr) return kResultSuccess;
    if (realStepNotBuilt(app, plan) || zeroRegionSplitsPairs(app, plan) || convolutionPlanNotBuilt(app, plan))
        return kResultNotSupportedYet;
    uint64_t dimensions = app->configuration.dimensionCount;
    for (uint64_t a = 0; a < dimensions && a < 4; a++)
        if (cosineAxisNotBuilt(app, plan, a)) return kResultNotSupportedYet;
    for (uint64_t a = 0; a < dimensions && a < 4; a++) {
        // Rader stages run with one register group only.
        for (uint64_t u = 0; u < plan->uploadCount[a]; u++)
            if (uploadHasRader(plan->uploads[a][u]) && plan->uploads[a][u].state.registerMultiplier > 1)
                return kResultNotSupportedYet;
    }
    return kResultSuccess;
}

}  // namespace spekt::internal
