#include "planner/kernel_setup.h"

#include <algorithm>
#include <cstring>

#include "codegen/gen_core.h"
#include "planner/kernel_context.h"

namespace spekt::internal {


using namespace planner;

int decideKernelParameters(const TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                           int inverse, int chain, KernelAdjustments* adjustments) {
    KernelContext k = kernelContext(app, plan, axis, upload, inverse, chain);
    setIdentity(&k);
    setDirectionFlags(&k);
    setStrides(&k);
    setBuffersAndSlots(&k);
    setWorkGroupSize(&k);
    setLaunchFlags(&k);
    setScalingAndZeroRegions(&k);
    setupPrecision(k.st, precisionChoiceOf(app->configuration, (int64_t)app->firstAxis));
    int type = setTypeAndMemory(&k);
    strncpy(k.upload->kernelName, "Spekt_main", sizeof(k.upload->kernelName) - 1);
    *adjustments = k.adjustments;
    return type;
}

}  // namespace spekt::internal
