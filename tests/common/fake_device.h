// Made-up devices for configuration tests: the configuration step reads the
// device through DeviceFacts, so no OpenCL device is touched.
#pragma once

#include <cstring>

#include "app/app_lifecycle.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"

using namespace spekt::internal;

// Handles the configuration only checks for presence.
inline cl_device_id* fakeDeviceRef() {
    static cl_device_id device = nullptr;
    return &device;
}
inline cl_context* fakeContextRef() {
    static cl_context context = nullptr;
    return &context;
}

inline DeviceFacts fakeFacts(uint64_t vendorId, uint64_t localMemory = 65536, const char* name = "Fake GPU") {
    DeviceFacts f;
    memset(&f, 0, sizeof(f));
    f.vendorId = vendorId;
    f.maxWorkGroupSize = 1024;
    f.maxWorkItemDimensions = 3;
    f.maxWorkItemSizes[0] = 1024;
    f.maxWorkItemSizes[1] = 1024;
    f.maxWorkItemSizes[2] = 64;
    f.localMemorySize = localMemory;
    f.maxComputeUnits = 8;
    f.hasFp64 = 1;
    strncpy(f.deviceName, name, kDeviceTextBytes - 1);
    strncpy(f.driverVersion, "1.0", kDeviceTextBytes - 1);
    strncpy(f.platformName, "Fake platform", kDeviceTextBytes - 1);
    return f;
}

// The smallest complete configuration: one axis of 1024 on the fake device.
inline TransformConfig minimalConfig() {
    TransformConfig c;
    memset(&c, 0, sizeof(c));
    c.dimensionCount = 1;
    c.axisLength[0] = 1024;
    c.deviceRef = fakeDeviceRef();
    c.contextRef = fakeContextRef();
    return c;
}

inline bool isZeroFilled(const void* p, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; i++)
        if (b[i] != 0) return false;
    return true;
}

// Owns one configured application for the length of a test.
struct ConfiguredApp {
    TransformApp app;
    ResultCode result;
    ConfiguredApp(const TransformConfig& c, const DeviceFacts& f) {
        memset(&app, 0, sizeof(app));
        result = applyConfigurationWithFacts(&app, c, &f);
    }
    ~ConfiguredApp() { destroyTransformApp(&app); }
    const TransformConfig& cfg() const { return app.configuration; }
};
