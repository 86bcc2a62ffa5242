#include "build/image_entry.h"

#include <cstring>

namespace {

constexpr uint64_t kEntryCountBytes = 8;

// Bytes of the image that may be read: the size word of the image, cut to
// what the caller says it holds when it says so.
uint64_t readableImageBytes(const TransformApp* app) {
    uint64_t bytes = app->imageBytes;
    uint64_t held = app->configuration.imageSize;
    if (held != 0 && held < bytes) bytes = held;
    return bytes;
}

}  // namespace

ResultCode takeImageKernelEntry(TransformApp* app, const unsigned char** bytes, uint64_t* byteCount) {
    const unsigned char* image = static_cast<const unsigned char*>(app->configuration.imageData);
    if (image == nullptr) return kResultNoImageData;
    uint64_t limit = readableImageBytes(app);
    uint64_t position = app->imageReadPosition;
    if (position > limit || limit - position < kEntryCountBytes) return kResultImageInvalid;
    uint64_t count = 0;
    memcpy(&count, image + position, sizeof(count));
    if (count == 0 || count > limit - position - kEntryCountBytes) return kResultImageInvalid;
    *bytes = image + position + kEntryCountBytes;
    *byteCount = count;
    app->imageReadPosition = position + kEntryCountBytes + count;
    app->imageEntriesRead++;
    return kResultSuccess;
}
