// A C program that uses the library through its public header only, as a C
// user's program would. Exits with 1 after printing every check that failed.
#include "spekt/spekt.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

// Only counts the failure and returns, so one run reports every broken check.
static void expect(int ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "failed: %s\n", what);
    failures++;
}

// Looks at raw bytes, so padding counts too; main clears the record with memset, which sets
// padding to zero as well.
static int zeroFilled(const TransformApp* app) {
    const unsigned char* bytes = (const unsigned char*)app;
    size_t i;
    for (i = 0; i < sizeof(*app); i++)
        if (bytes[i] != 0) return 0;
    return 1;
}

int main(void) {
    TransformConfig config;
    TransformApp app;
    DispatchArgs args;
    // A valid pointer to a null queue handle: it passes the check for a missing queue, so the
    // dispatch below reaches the check for a missing plan.
    cl_command_queue noQueue = NULL;
    memset(&config, 0, sizeof(config));
    memset(&app, 0, sizeof(app));
    memset(&args, 0, sizeof(args));

    expect(createTransformApp(&app, config) == kResultNoDevice, "a zero config gives kResultNoDevice");
    expect(zeroFilled(&app), "a failed creation leaves the record zero-filled");
    expect(createTransformApp(NULL, config) == kResultNoApp, "no record gives kResultNoApp");

    expect(dispatchTransform(&app, kForward, NULL) == kResultNoQueue, "no DispatchArgs gives kResultNoQueue");
    args.queue = &noQueue;
    expect(dispatchTransform(&app, kInverse, &args) == kResultPlanMissing,
           "an inverse dispatch without a plan gives kResultPlanMissing");
    destroyTransformApp(&app);
    expect(zeroFilled(&app), "destroyTransformApp zero-fills the record");
    // Destroying an already cleared record must be harmless; getting past this call is the check.
    destroyTransformApp(&app);

    expect(strcmp(resultCodeText(kResultNoDevice), "deviceRef missing") == 0, "text of kResultNoDevice");
    // An unlisted code must still give a usable string, not NULL, which strcmp could not take.
    expect(strcmp(resultCodeText(123456), "unknown result code") == 0, "text of an unknown code");
    expect(spektVersion() == SPEKT_VERSION, "the library has the header's version");

    return failures == 0 ? 0 : 1;
}
