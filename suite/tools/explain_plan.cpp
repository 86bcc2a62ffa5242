// spekt_explain: prints what the planner decides for one system, without
// generating or compiling a kernel. A developer tool for explaining
// performance; the device facts come from the first OpenCL device, and
// "-vendor" replaces its vendor id and "-type" its device type to see another
// device's plan.
//
//   build/spekt_explain -X 8192 -Y 107 -P 1 -vendor 0x1002
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/device_query.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"
#include "app/plan_printer.h"

using namespace spekt::internal;

namespace {

// The fields share one type, so the option table in parseArgs can point at whichever one a name
// selects. The defaults describe a one-dimensional length of 1024. A vendor or deviceType of 0
// keeps what the device itself reports.
struct ExplainArgs {
    uint64_t x = 1024, y = 1, z = 1, batch = 1, precision = 0, vendor = 0;
    uint64_t realToComplex = 0, cosineType = 0, sineType = 0, localMemory = 0, keepOrder = 0, deviceType = 0;
    uint64_t groupPrivate = 0;
};

bool parseValue(const char* text, uint64_t* value) {
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x1002" gives 4098, "12" gives 12 and "010" gives
    // 8.
    unsigned long long parsed = strtoull(text, &end, 0);
    // The first test catches text without digits, the second a leftover such as the k in "12k".
    // *value is not written in either case.
    if (end == text || *end != '\0') return false;
    *value = parsed;
    return true;
}

bool parseArgs(int argc, char** argv, ExplainArgs* a) {
    struct Option { const char* name; uint64_t* value; };
    const Option options[] = {{"-X", &a->x},      {"-Y", &a->y},           {"-Z", &a->z},
                              {"-B", &a->batch},  {"-P", &a->precision},   {"-vendor", &a->vendor},
                              {"-R2C", &a->realToComplex}, {"-DCT", &a->cosineType}, {"-DST", &a->sineType},
                              {"-L", &a->localMemory}, {"-keep", &a->keepOrder}, {"-type", &a->deviceType},
                              {"-G", &a->groupPrivate}};
    // Arguments are read as name and value pairs. With none at all the defaults stand, and a
    // repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const Option* match = nullptr;
        for (const Option& o : options)
            if (strcmp(argv[i], o.name) == 0) match = &o;
        // The order matters: the index check has to come before argv[i + 1] is read, and match
        // must be non-null before its value pointer is used.
        if (match == nullptr || i + 1 >= argc || !parseValue(argv[i + 1], match->value)) {
            fprintf(stderr, "usage: %s [-X n] [-Y n] [-Z n] [-B batch] [-P 0|1|2|3] [-R2C 0|1] "
                            "[-DCT type] [-DST type] [-vendor id] [-type CL_DEVICE_TYPE bits, 2 cpu 4 gpu] "
                            "[-L localMemoryBytes] [-G groupPrivateBytes] [-keep 0|1]\n", argv[0]);
            return false;
        }
    }
    return true;
}

void fillConfig(const ExplainArgs& a, TransformConfig* c) {
    // The highest axis longer than 1 sets the count, so -Z 4 without -Y gives 3 dimensions with a
    // middle axis of length 1.
    c->dimensionCount = a.z > 1 ? 3 : (a.y > 1 ? 2 : 1);
    c->axisLength[0] = a.x;
    c->axisLength[1] = a.y;
    c->axisLength[2] = a.z;
    c->batchCount = a.batch;
    // At most one of the three flags is set, and precision 0 sets none.
    c->precisionDouble = a.precision == 1;
    c->precisionHalf = a.precision == 2;
    c->precisionDoubleDouble = a.precision == 3;
    c->realToComplex = a.realToComplex;
    c->cosineTransformType = a.cosineType;
    c->sineTransformType = a.sineType;
    c->localMemorySize = a.localMemory;
    c->keepUploadOrder = a.keepOrder;
    c->groupPrivateBytes = a.groupPrivate;
}

bool firstDevice(cl_device_id* device) {
    cl_platform_id platforms[16];
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(16, platforms, &platformCount) != CL_SUCCESS) return false;
    // platformCount is the number available, which can exceed the 16 ids the array holds, so both
    // bounds are needed.
    for (cl_uint p = 0; p < platformCount && p < 16; p++) {
        cl_uint count = 0;
        // A platform without devices returns an error here, and the search moves on to the next
        // one.
        if (clGetDeviceIDs(platforms[p], CL_DEVICE_TYPE_ALL, 1, device, &count) == CL_SUCCESS && count > 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ExplainArgs args;
    if (!parseArgs(argc, argv, &args)) return 1;
    cl_device_id device = nullptr;
    if (!firstDevice(&device)) {
        fprintf(stderr, "no OpenCL device found\n");
        return 1;
    }
    DeviceFacts facts{};
    ResultCode result = queryDeviceFacts(device, &facts);
    if (result == kResultSuccess) {
        // The overrides come after the query, which would otherwise overwrite them.
        if (args.vendor != 0) facts.vendorId = args.vendor;
        if (args.deviceType != 0) facts.deviceType = args.deviceType;
        // The planner never touches the context; the configuration only requires one.
        cl_context unusedContext = nullptr;
        TransformConfig config{};
        fillConfig(args, &config);
        // The configuration holds the addresses of these locals, which stay alive through
        // explainPlan.
        config.deviceRef = &device;
        config.contextRef = &unusedContext;
        result = explainPlan(config, &facts, stdout);
    }
    // A failed device query and a refused plan both end here. The message goes to stderr, apart
    // from the plan on stdout.
    if (result != kResultSuccess) fprintf(stderr, "%u: %s\n", result, resultCodeText(result));
    return result == kResultSuccess ? 0 : 1;
}
