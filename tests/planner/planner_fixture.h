// Made-up devices and a configured application for planner tests: the
// configuration step reads the device through DeviceFacts, and the planner
// itself touches no device, so these tests run without OpenCL hardware.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_lifecycle.h"
#include "app/kernel_generation.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"
#include "codegen/gen_core.h"
#include "planner/axis_planner.h"
#include "planner/kernel_setup.h"
#include "core/rader_prime.h"
#include "planner/upload_decomposition.h"

using namespace spekt::internal;

namespace plannertest {

constexpr uint64_t kVendorApple = 0x1027F00;
constexpr uint64_t kVendorOther = 0x1AE0;

inline cl_device_id* fakeDevice() {
    static cl_device_id device = nullptr;
    return &device;
}
inline cl_context* fakeContext() {
    static cl_context context = nullptr;
    return &context;
}

struct DeviceRow {
    const char* name;
    uint64_t vendorId;
    uint64_t localMemory;
    uint64_t maxWorkGroupSize;
};

// The vendor rows of the configuration with typical limits.
inline const std::vector<DeviceRow>& vendorRows() {
    static const std::vector<DeviceRow> rows = {
        {"amd", 0x1002, 65536, 256},     {"nvidia", 0x10DE, 49152, 1024}, {"intel", 0x8086, 65536, 256},
        {"other", kVendorOther, 32768, 256}, {"apple", kVendorApple, 32768, 1024},
    };
    return rows;
}

inline DeviceFacts factsFor(const DeviceRow& row) {
    DeviceFacts f;
    memset(&f, 0, sizeof(f));
    f.vendorId = row.vendorId;
    f.maxWorkGroupSize = row.maxWorkGroupSize;
    f.maxWorkItemDimensions = 3;
    f.maxWorkItemSizes[0] = row.maxWorkGroupSize;
    f.maxWorkItemSizes[1] = row.maxWorkGroupSize;
    f.maxWorkItemSizes[2] = 64;
    f.localMemorySize = row.localMemory;
    f.maxComputeUnits = 8;
    f.hasFp16 = 1;
    f.hasFp64 = 1;
    strncpy(f.deviceName, row.name, kDeviceTextBytes - 1);
    return f;
}

inline const DeviceRow& row(const char* name) {
    for (const DeviceRow& r : vendorRows())
        if (std::string(r.name) == name) return r;
    abort();
}

inline TransformConfig config1d(uint64_t length) {
    TransformConfig c;
    memset(&c, 0, sizeof(c));
    c.dimensionCount = 1;
    c.axisLength[0] = length;
    c.deviceRef = fakeDevice();
    c.contextRef = fakeContext();
    return c;
}

inline TransformConfig config2d(uint64_t a0, uint64_t a1) {
    TransformConfig c = config1d(a0);
    c.dimensionCount = 2;
    c.axisLength[1] = a1;
    return c;
}

// One configured application and its direction plans, planned the way the
// initialisation plans them (inverse plan first, every axis with the retry
// without Rader's algorithm after 3002) but without setting up kernels.
struct PlannedApp {
    TransformApp app;
    ResultCode configResult = 0;
    DirectionPlan* plans[2] = {nullptr, nullptr};  // [0] inverse (planned first), [1] forward

    PlannedApp(const TransformConfig& c, const DeviceRow& device) {
        memset(&app, 0, sizeof(app));
        DeviceFacts f = factsFor(device);
        configResult = applyConfigurationWithFacts(&app, c, &f);
    }
    ~PlannedApp() {
        for (DirectionPlan* p : plans) {
            if (p == nullptr) continue;
            for (int a = 0; a < 4; a++)
                for (int u = 0; u < 4; u++) {
                    planner::releaseRaderRecords(&p->uploads[a][u].state);
                    planner::releaseRaderRecords(&p->secondUploads[a][u].state);
                    releaseCoreValues(&p->uploads[a][u].state);
                    releaseCoreValues(&p->secondUploads[a][u].state);
                }
            releaseCoreValues(&p->extraUpload.state);
            free(p);
        }
        destroyTransformApp(&app);
    }
    PlannedApp(const PlannedApp&) = delete;
    PlannedApp& operator=(const PlannedApp&) = delete;

    TransformConfig& cfg() { return app.configuration; }

    // Plans one axis with the retry of the initialisation.
    ResultCode planWithRetry(DirectionPlan* plan, uint64_t axis) { return planAxisWithRetry(&app, plan, axis); }

    // Plans every axis of plan slot `which`; returns the first failure.
    ResultCode planAll(int which) {
        if (configResult != 0) return configResult;
        if (plans[which] == nullptr) plans[which] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            ResultCode r = planWithRetry(plans[which], a);
            if (r != 0) return r;
        }
        return 0;
    }

    // Copies the first chain of every Bluestein axis with several uploads
    // into the second chain, as the initialisation does after planning.
    void copySecondChains(int which) {
        DirectionPlan* p = plans[which];
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            if (!app.usesBluestein[a] || p->uploadCount[a] < 2) continue;
            for (uint64_t u = 0; u < p->uploadCount[a]; u++) {
                p->secondUploads[a][u] = p->uploads[a][u];
                KernelGenState& st = p->secondUploads[a][u].state;
                if (st.raderCount == 0) continue;
                RaderPrime* copy = (RaderPrime*)calloc((size_t)st.raderCount, sizeof(RaderPrime));
                memcpy(copy, st.raderRecords, (size_t)st.raderCount * sizeof(RaderPrime));
                st.raderRecords = copy;
            }
        }
    }

    // Plans slot `which` and runs the parameter steps of every kernel, in
    // the initialisation's order; returns the first planning failure.
    ResultCode planAndSetUp(int which) {
        ResultCode r = planAll(which);
        if (r != 0) return r;
        copySecondChains(which);
        DirectionPlan* p = plans[which];
        int inverse = which == 0;
        int type = 0;
        for (uint64_t a = 0; a < app.configuration.dimensionCount; a++) {
            for (uint64_t u = 0; u < p->uploadCount[a]; u++) {
                setupKernelParameters(&app, p, a, u, inverse, 0, &type);
                types[which][a][u] = type;
            }
            if (app.usesBluestein[a] && p->uploadCount[a] > 1)
                for (uint64_t u = 1; u < p->uploadCount[a]; u++) {
                    setupKernelParameters(&app, p, a, u, inverse, 1, &type);
                    secondTypes[which][a][u] = type;
                }
            if (a == 0 && p->extraRealKernel) setupExtraRealKernelParameters(&app, p, inverse);
        }
        return 0;
    }
    int types[2][4][4] = {};
    int secondTypes[2][4][4] = {};

    DirectionPlan& inverse() { return *plans[0]; }
    DirectionPlan& forward() { return *plans[1]; }
};

inline std::vector<int64_t> stagesOf(const KernelGenState& st) {
    return std::vector<int64_t>(st.stageRadix, st.stageRadix + st.stageCount);
}

inline std::vector<uint64_t> lengthsOf(const DirectionPlan& p, uint64_t axis) {
    return std::vector<uint64_t>(p.uploadLength[axis], p.uploadLength[axis] + p.uploadCount[axis]);
}

}  // namespace plannertest
