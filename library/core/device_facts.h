// What the library needs to know about a device, read once from OpenCL.
//
// The configuration step reads these facts instead of calling clGetDeviceInfo
// itself, so the vendor rules and limits can be exercised with made-up
// devices (applyConfigurationWithFacts, config/apply_configuration.h).
#pragma once

#include "spekt/spekt.h"
#include "core/vendor_ids.h"

#include <cstdint>

namespace spekt::internal {


constexpr int kDeviceTextBytes = 256;

struct DeviceFacts {
    uint64_t vendorId;              // CL_DEVICE_VENDOR_ID
    uint64_t deviceType;            // CL_DEVICE_TYPE bits (0 when unknown: treated as a GPU)
    uint64_t maxWorkGroupSize;      // CL_DEVICE_MAX_WORK_GROUP_SIZE
    uint64_t maxWorkItemDimensions; // CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS
    uint64_t maxWorkItemSizes[3];   // first three CL_DEVICE_MAX_WORK_ITEM_SIZES (1 when absent)
    uint64_t localMemorySize;       // CL_DEVICE_LOCAL_MEM_SIZE
    uint64_t maxComputeUnits;       // CL_DEVICE_MAX_COMPUTE_UNITS
    uint64_t globalMemorySize;      // CL_DEVICE_GLOBAL_MEM_SIZE
    uint64_t hasFp16;               // "cl_khr_fp16" among the extensions
    uint64_t hasFp64;               // "cl_khr_fp64" among the extensions
    // Zero-terminated, cut to kDeviceTextBytes - 1 characters.
    char deviceName[kDeviceTextBytes];     // CL_DEVICE_NAME
    char driverVersion[kDeviceTextBytes];  // CL_DRIVER_VERSION
    char platformName[kDeviceTextBytes];   // CL_PLATFORM_NAME of the device's platform
};

}  // namespace spekt::internal
