// Sizes and field offsets of the public records that C and C++ must agree on.
// Every field is 64 bits except the 32-bit pair in TransformConfig, so a
// difference anywhere shows in the fields after that pair and in the sizes.
#pragma once

#include <stddef.h>

#include "spekt/spekt.h"

#define SPEKT_RECORD_LAYOUT(X)                         \
    X(sizeof(TransformConfig))                         \
    X(offsetof(TransformConfig, stridedGroupDivisor))  \
    X(offsetof(TransformConfig, reservedZero))         \
    X(offsetof(TransformConfig, transformsPerGroup))   \
    X(offsetof(TransformConfig, imageData))            \
    X(offsetof(TransformConfig, queueRef))             \
    X(offsetof(TransformConfig, imageSize))            \
    X(sizeof(TransformApp))                            \
    X(offsetof(TransformApp, forwardPlan))             \
    X(offsetof(TransformApp, raderPowBuffers))         \
    X(offsetof(TransformApp, imageData))               \
    X(offsetof(TransformApp, dispatchTempBuffer))      \
    X(offsetof(TransformApp, keptHandles))             \
    X(sizeof(DispatchArgs))                            \
    X(offsetof(DispatchArgs, kernelBufferOffset))      \
    X(offsetof(DispatchArgs, eventWaitCount))          \
    X(offsetof(DispatchArgs, eventWaitList))           \
    X(offsetof(DispatchArgs, event))                   \
    X(sizeof(ResultCode))

#ifdef __cplusplus
extern "C" {
#endif

// The layout as the C compiler sees it, in the order of SPEKT_RECORD_LAYOUT.
extern const size_t kCRecordLayout[];
extern const size_t kCRecordLayoutCount;

#ifdef __cplusplus
}
#endif
