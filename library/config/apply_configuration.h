// The configuration step of createTransformApp: the caller's record with
// every default filled in from the device and its vendor, then validated.
#pragma once

#include <cstdint>

#include "core/app_records.h"
#include "config/config_constants.h"
#include "core/device_facts.h"
#include "spekt/spekt.h"

namespace spekt::internal {


// Copies `config` into app->configuration with every default filled in and
// validates it. The device is described by `facts` when non-null (tests use
// made-up devices this way), otherwise it is queried through config.deviceRef.
ResultCode applyConfigurationWithFacts(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts);
ResultCode applyConfiguration(TransformApp* app, const TransformConfig& config);

// The device-type row that applies to a device of these CL_DEVICE_TYPE bits,
// or null (the vendor row alone).
const config::DeviceTypeRow* deviceTypeRow(uint64_t deviceType);

// Fills the built-in Bluestein padding table for the vendor and precision of
// app->configuration (paddingTableRows, paddingTableThresholds,
// paddingTableLengths). Result 0 or 1 (allocation).
ResultCode buildPaddingTable(TransformApp* app);

// Raises wideIndexing when a buffer the plan needs (the temporary buffer
// with its Bluestein padding, or any axis's padded size) reaches 2^32
// scalars. Called once the axes of the first plan are planned, before any
// kernel is set up.
void refineWideIndexing(TransformApp* app, const DirectionPlan* plan);

}  // namespace spekt::internal
