#include "planner/kernel_setup.h"

ResultCode setupKernel(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload,
                       int inverse, int chain) {
    (void)app;
    (void)plan;
    (void)axis;
    (void)upload;
    (void)inverse;
    (void)chain;
    return 0;
}

ResultCode setupExtraRealKernel(TransformApp* app, DirectionPlan* plan, int inverse) {
    (void)app;
    (void)plan;
    (void)inverse;
    return 0;
}

int decideDirectInput(KernelGenState* st, int type) {
    (void)st;
    (void)type;
    return 0;
}

int decideDirectOutput(KernelGenState* st, int type) {
    (void)st;
    (void)type;
    return 0;
}
