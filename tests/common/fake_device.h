// Made-up devices for every test that needs device facts but no device: the configuration step
// reads a device through DeviceFacts and the planner touches none, so configuration, image,
// lifecycle, planner and plan-printer tests run without OpenCL.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_lifecycle.h"
#include "core/device_facts.h"
#include "core/vendor_ids.h"
#include "spekt/spekt.h"

using namespace spekt::internal;

// A vendor id without a configuration row or planning rule of its own.
constexpr uint64_t kFakeVendorId = 0x1234;

// What a test varies about a made-up device; fakeFacts fixes the rest.
struct DeviceRow {
    const char* name;
    uint64_t vendorId;
    uint64_t localMemory;
    uint64_t maxWorkGroupSize;
};

// Work items per group of a fake device given only by its vendor.
constexpr uint64_t kFakeMaxWorkGroupSize = 1024;

// Three work-item dimensions (the group size twice, then 64), 8 compute units, half and double
// precision, and fixed name texts (the image fingerprint reads them).
inline DeviceFacts fakeFacts(const DeviceRow& row) {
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
    strncpy(f.driverVersion, "1.0", kDeviceTextBytes - 1);
    strncpy(f.platformName, "Fake platform", kDeviceTextBytes - 1);
    return f;
}

inline DeviceFacts fakeFacts(uint64_t vendorId, uint64_t localMemory = 65536, const char* name = "Fake GPU") {
    return fakeFacts(DeviceRow{name, vendorId, localMemory, kFakeMaxWorkGroupSize});
}

// One device per vendor row of the configuration, with the typical limits of that vendor.
inline const std::vector<DeviceRow>& vendorRows() {
    static const std::vector<DeviceRow> rows = {
        {"amd", kVendorIdAmd, 65536, 256},       {"nvidia", kVendorIdNvidia, 49152, 1024},
        {"intel", kVendorIdIntel, 65536, 256},   {"other", kFakeVendorId, 32768, 256},
        {"apple", kVendorIdApple, 32768, 1024},
    };
    return rows;
}

inline const DeviceRow& vendorRow(const char* name) {
    for (const DeviceRow& r : vendorRows())
        if (std::string(r.name) == name) return r;
    abort();
}

// Handles the configuration only checks for presence.
inline cl_device_id* fakeDeviceRef() {
    static cl_device_id device = nullptr;
    return &device;
}
inline cl_context* fakeContextRef() {
    static cl_context context = nullptr;
    return &context;
}

// A complete configuration on the fake device: one axis of `length`, the rest zero.
inline TransformConfig config1d(uint64_t length) {
    TransformConfig c;
    memset(&c, 0, sizeof(c));
    c.dimensionCount = 1;
    c.axisLength[0] = length;
    c.deviceRef = fakeDeviceRef();
    c.contextRef = fakeContextRef();
    return c;
}

inline TransformConfig config2d(uint64_t a0, uint64_t a1) {
    TransformConfig c = config1d(a0);
    c.dimensionCount = 2;
    c.axisLength[1] = a1;
    return c;
}

// The smallest complete configuration the configuration tests start from.
inline TransformConfig minimalConfig() { return config1d(1024); }

inline bool isZeroFilled(const void* p, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; i++)
        if (b[i] != 0) return false;
    return true;
}

// Owns one application configured on made-up facts for the length of a test.
struct ConfiguredApp {
    TransformApp app;
    ResultCode result;
    ConfiguredApp(const TransformConfig& c, const DeviceFacts& f) {
        memset(&app, 0, sizeof(app));
        result = applyConfigurationWithFacts(&app, c, &f);
    }
    ~ConfiguredApp() { destroyTransformApp(&app); }
    ConfiguredApp(const ConfiguredApp&) = delete;
    ConfiguredApp& operator=(const ConfiguredApp&) = delete;
    const TransformConfig& cfg() const { return app.configuration; }
    TransformConfig& cfg() { return app.configuration; }
};
