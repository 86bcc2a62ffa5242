#pragma once
// Reading the kernel entries of an application image that is being loaded.

#include <cstdint>

#include "interface/spekt.h"

// Takes the next kernel entry (a 64-bit byte count n, then n bytes of program
// binary) at app->imageReadPosition of configuration.imageData and advances
// the position by n + 8. The entry is checked against the image's bounds
// before any byte is handed out: a count that runs past the image, or an
// empty entry, gives 1012 (image invalid) and leaves the position alone.
ResultCode takeImageKernelEntry(TransformApp* app, const unsigned char** bytes, uint64_t* byteCount);
