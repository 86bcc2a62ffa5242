// The library's public entry points: the only functions it exports (marked
// SPEKT_API in the header; everything else is compiled hidden). Every other
// function of the library lives in spekt::internal.
#include "spekt/spekt.h"

#include "app/app_lifecycle.h"
#include "app/dispatch.h"
#include "core/result_text.h"

ResultCode createTransformApp(TransformApp* app, TransformConfig config) {
    return spekt::internal::createTransformAppWithFacts(app, config, nullptr);
}

ResultCode dispatchTransform(TransformApp* app, int direction, const DispatchArgs* args) {
    return spekt::internal::dispatchDirection(app, direction, args);
}

void destroyTransformApp(TransformApp* app) { spekt::internal::destroyApplication(app); }

const char* resultCodeText(ResultCode code) { return spekt::internal::resultText(code); }

uint32_t spektVersion(void) { return SPEKT_VERSION; }
