// Kernel spectra of the Rader-by-FFT primes: the forward transform of the
// kernel sequence of length p - 1 on the device by a sub-application, or,
// when the application is loaded from an image, the bytes the image holds.
#include "app/rader_spectra.h"

#include <cstdlib>
#include <cstring>

#include "app/sub_transform.h"
#include "image/app_image.h"
#include "tables/rader_tables.h"

namespace spekt::internal {


namespace {

ResultCode spectrumOnDevice(TransformApp* app, const RaderPrime& record, int level, void* out) {
    SubTransform sub;
    TransformConfig config = subTransformConfig(app, (uint64_t)(record.prime - 1));
    config.forwardOnly = 1;
    ResultCode r = openSubTransform(app, config, nullptr, &sub);
    if (r != kResultSuccess) return r;
    r = raderKernelSequence(record, level, out);
    if (r == kResultSuccess) r = writeSubBuffer(&sub, sub.buffer, out);
    if (r == kResultSuccess) r = runSubTransform(&sub, kForward, nullptr, sub.buffer);
    if (r == kResultSuccess) r = readSubBuffer(&sub, sub.buffer, out);
    closeSubTransform(&sub);
    return r;
}

ResultCode fillSpectrum(TransformApp* app, const RaderPrime& record, int level, uint64_t imageOffset,
                        uint64_t bytes, void* out, void*) {
    if (!app->configuration.loadImage) return spectrumOnDevice(app, record, level, out);
    const uint8_t* stored = nullptr;
    ResultCode r = readImageAuxBlock(app, imageOffset, bytes, &stored);
    if (r == kResultSuccess) memcpy(out, stored, bytes);
    return r;
}

}  // namespace

ResultCode buildRaderTables(TransformApp* app, AxisUpload* upload, uint64_t axis, uint64_t index) {
    ResultCode r = buildRaderSpectra(app, upload, fillSpectrum, nullptr);
    if (r == kResultSuccess) r = buildRaderPowTable(app, upload, axis, index);
    return r;
}

}  // namespace spekt::internal
