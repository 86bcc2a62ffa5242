#include "planner/axis_planner.h"

ResultCode planAxis(TransformApp* app, DirectionPlan* plan, uint64_t axis) {
    (void)app;
    (void)plan;
    (void)axis;
    return 0;
}
