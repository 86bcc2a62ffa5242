/*
 * Copies an application's axes and buffer flags into a role query and picks the configured offset
 * for a buffer role, keeping no state of its own.
 */
#include "planner/role_query_app.h"

namespace spekt::internal {


void setApplicationRoleFields(const TransformApp* app, RoleQuery* q) {
    const TransformConfig& c = app->configuration;
    q->firstAxis = app->firstAxis;
    q->lastAxis = app->lastAxis;
    q->dimensionCount = c.dimensionCount;
    q->kernelCount = c.kernelCount;
    q->separateInput = c.separateInputBuffer != 0;
    q->separateOutput = c.separateOutputBuffer != 0;
    q->inverseToInput = c.inverseToInputBuffer != 0;
    q->convolution = c.convolution != 0;
}

uint64_t roleOffset(const TransformConfig& c, BufferRole role) {
    switch (role) {
        case BufferRole::Temp: return c.tempBufferOffset;
        case BufferRole::Input: return c.inputBufferOffset;
        case BufferRole::Output: return c.outputBufferOffset;
        // Leaving the switch here lets this role share the final return, which also gives a value
        // outside the listed roles a result.
        case BufferRole::Buffer: break;
    }
    return c.bufferOffset;
}

}  // namespace spekt::internal
