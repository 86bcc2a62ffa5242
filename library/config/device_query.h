// Reading a device's facts from OpenCL.
#pragma once

#include "core/device_facts.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Fills *facts (zero-filled first) from the device. Results: 0, 1 (host
// allocation), 4051 (a device or platform query failed).
ResultCode queryDeviceFacts(cl_device_id device, DeviceFacts* facts);

// True when the space-separated extension list holds exactly `name`.
bool extensionListHas(const char* extensions, const char* name);

}  // namespace spekt::internal
