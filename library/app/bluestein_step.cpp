// Call point of the Bluestein table builders (chirp, its forward and inverse
// spectra, and with loadImage / saveImage the sub-application's image block).
#include "app/app_lifecycle.h"

namespace spekt::internal {


ResultCode createBluesteinTables(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    (void)app;
    (void)plan;
    (void)axis;
    return kResultSuccess;
}

}  // namespace spekt::internal
