/*
 * Stores an image as its raw bytes and reads it back whole, with every outcome reported as a
 * result code. No length is written to the file, so the reader takes it from the file size.
 */
#include "image_files.h"

#include <cstdio>
#include <cstdlib>

#include "suite_result_codes.h"

ResultCode readImageFile(const char* name, void** data, uint64_t* bytes) {
    *data = nullptr;
    FILE* file = fopen(name, "rb");
    if (file == nullptr) return kResultImageFileMissing;
    ResultCode result = kResultSuccess;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    // ftell gives -1 on failure and 0 for an empty file; both stop here, before the cast to size_t
    // could turn -1 into a huge request.
    if (length <= 0 || fseek(file, 0, SEEK_SET) != 0) result = kResultImageInvalid;
    if (result == kResultSuccess) {
        *data = malloc(static_cast<size_t>(length));
        if (*data == nullptr) result = kResultAllocationFailed;
    }
    if (result == kResultSuccess && fread(*data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        result = kResultImageInvalid;
    if (result == kResultSuccess) {
        *bytes = static_cast<uint64_t>(length);
    } else {
        // free accepts null, so this also serves failures before the allocation; *bytes stays
        // untouched.
        free(*data);
        *data = nullptr;
    }
    fclose(file);
    return result;
}

ResultCode writeImageFile(const char* name, const TransformApp* app) {
    FILE* file = fopen(name, "wb");
    bool written = file != nullptr && fwrite(app->imageData, 1, app->imageBytes, file) == app->imageBytes;
    // fclose flushes buffered bytes, so a write error may show only here.
    if (file != nullptr && fclose(file) != 0) written = false;
    if (written) return kResultSuccess;
    printf("Could not write the image file %s\n", name);
    return kResultImageFileNotWritten;
}
