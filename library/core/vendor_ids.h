// OpenCL vendor ids (CL_DEVICE_VENDOR_ID) whose devices get their own
// configuration rows or planning rules. Kept free of OpenCL headers so the
// configuration table and the planner can both include it.
#pragma once

#include <cstdint>

namespace spekt::internal {


constexpr uint64_t kVendorIdAmd = 0x1002;
constexpr uint64_t kVendorIdNvidia = 0x10DE;
constexpr uint64_t kVendorIdIntel = 0x8086;
constexpr uint64_t kVendorIdApple = 0x1027F00;

}  // namespace spekt::internal
