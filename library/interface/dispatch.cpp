// Dispatch of one direction of an application.
//
// Placeholder until the dispatch is written: every call reports
// kResultNotSupportedYet (9) and enqueues nothing.
#include "interface/spekt.h"

ResultCode dispatchTransform(TransformApp* app, int direction, const DispatchArgs* args) {
    (void)app;
    (void)direction;
    (void)args;
    return kResultNotSupportedYet;
}
