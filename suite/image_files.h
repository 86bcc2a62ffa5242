// Application images on disk: a file holds exactly one image as createTransformApp builds it with
// saveImage, nothing else. The benchmark samples keep theirs in "Spekt_binary", the user-defined
// benchmark in a file named after its system.
#pragma once

#include <cstdint>

#include "spekt/spekt.h"

// Reads the whole file `name` into a new block (the caller frees it).
// Results: 0; 1011 the file cannot be opened; 1012 empty or unreadable; 1 allocation.
ResultCode readImageFile(const char* name, void** data, uint64_t* bytes);

// Writes app->imageBytes bytes of app->imageData to `name`, replacing the file. A failure is
// named with its path on standard output. Results: 0; 1015.
ResultCode writeImageFile(const char* name, const TransformApp* app);
