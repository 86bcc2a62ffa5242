/*
 * Copies application-wide values into a role query, reducing each configuration flag to true or
 * false, so flag values 1 and 2 give equal queries.
 */
#include "build/role_query_app.h"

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
