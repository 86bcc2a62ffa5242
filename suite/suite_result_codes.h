// Result codes that only the suite returns (its device session and image
// files), one per line in numeric order, kept apart from the library's codes
// in spekt/spekt.h (the library's tables also return 4028, 4029, 4048 and
// 4049, which the suite's transfers and timing share).
#pragma once

#include "spekt/spekt.h"

// Image file of the user-defined benchmark missing (-load).
constexpr ResultCode kResultImageFileMissing = 1011;
// An image file of the user-defined benchmark cannot be written (-save).
constexpr ResultCode kResultImageFileNotWritten = 1015;
constexpr ResultCode kResultGetPlatformsFailed = 4042;
constexpr ResultCode kResultGetDevicesFailed = 4044;
constexpr ResultCode kResultCreateContextFailed = 4045;
constexpr ResultCode kResultListDeviceInfoFailed = 4050;

// Meaning of a suite or library result code as text; never null. Codes the
// suite does not own get resultCodeText's text.
const char* suiteResultText(ResultCode code);
