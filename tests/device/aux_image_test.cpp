// Images of applications with Rader and Bluestein axes: the Rader spectra
// travel in the image's Rader blocks and the Bluestein sub-applications as
// image blocks of their own; an application built from the image gives
// bit-identical results in both directions, and a damaged image is refused.
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "core/vendor_ids.h"
#include "device_harness.h"
#include "device_app_fixture.h"
#include "app/app_lifecycle.h"
#include "core/app_records.h"

using namespace spekt::internal;

namespace {

struct ImageCase {
    const char* name;
    DeviceSystem system;
    uint64_t vendor;
    uint64_t raderBlocks;  // Rader spectra in the image
    uint64_t bluesteinAxes;
    uint64_t bluesteinUploads;  // kernels of each Bluestein axis
};

// AMD's row in double with 64 KiB: 17 by multiplication, 29 by an inner
// FFT, 2053 by Bluestein's algorithm over two kernels (both chains).
const ImageCase kImageCases[] = {
    {"rader by both methods and bluestein", {3, {17, 29, 2053}, 1, Storage::Double}, kVendorIdAmd, 1, 1, 2},
};

class AuxImage : public DeviceAppTest {
protected:
    // Forward, then inverse of the forward result: the bytes after each.
    std::vector<uint8_t> roundBytes(DeviceBuffer* buffer, const std::vector<Complex>& x) {
        buffer->write(queue, x);
        DispatchArgs args{};
        args.queue = &queue;
        if (dispatchTransform(&app, kForward, &args) != kResultSuccess) return {};
        clFinish(queue);
        std::vector<uint8_t> bytes = buffer->readBytes(queue);
        if (dispatchTransform(&app, kInverse, &args) != kResultSuccess) return {};
        clFinish(queue);
        std::vector<uint8_t> back = buffer->readBytes(queue);
        bytes.insert(bytes.end(), back.begin(), back.end());
        return bytes;
    }
    ResultCode create(const TransformConfig& c, uint64_t vendor) {
        DeviceFacts facts = deviceFactsAs(vendor, 65536);
        return createTransformAppWithFacts(&app, c, &facts);
    }
};

TEST_F(AuxImage, LoadedApplicationsGiveIdenticalResults) {
    for (const ImageCase& k : kImageCases) {
        const DeviceSystem& s = k.system;
        uint64_t n = systemElements(s);
        DeviceBuffer buffer;
        ASSERT_TRUE(buffer.create(context, n * storedComplexBytes(s.storage), s.storage));
        TransformConfig c = baseConfig(s, &device, &context, &buffer);
        c.saveImage = 1;
        ASSERT_EQ(create(c, k.vendor), kResultSuccess) << k.name;
        EXPECT_EQ(app.raderKernelCount, k.raderBlocks) << k.name;
        EXPECT_EQ(app.imageAuxOffset != 0, k.raderBlocks != 0) << k.name;
        uint64_t bluesteinAxes = 0;
        for (uint64_t a = 0; a < 4; a++) {
            if (!app.usesBluestein[a]) continue;
            bluesteinAxes++;
            EXPECT_EQ(app.forwardPlan->uploadCount[a], k.bluesteinUploads) << k.name;
        }
        EXPECT_EQ(bluesteinAxes, k.bluesteinAxes) << k.name;
        std::vector<uint8_t> image(static_cast<const uint8_t*>(app.imageData),
                                   static_cast<const uint8_t*>(app.imageData) + app.imageBytes);
        std::vector<Complex> x = randomSignal(n, 41);
        std::vector<uint8_t> fromSource = roundBytes(&buffer, x);
        destroyTransformApp(&app);

        c.saveImage = 0;
        c.loadImage = 1;
        c.imageData = image.data();
        c.imageSize = image.size();
        ASSERT_EQ(create(c, k.vendor), kResultSuccess) << k.name;
        std::vector<uint8_t> fromImage = roundBytes(&buffer, x);
        ASSERT_FALSE(fromSource.empty()) << k.name;
        EXPECT_EQ(fromSource, fromImage) << k.name;
        destroyTransformApp(&app);

        // Cut into the last block (a Rader spectrum or a Bluestein image).
        c.imageSize = image.size() - 8;
        EXPECT_EQ(create(c, k.vendor), kResultImageInvalid) << k.name;
        destroyTransformApp(&app);
    }
}

}  // namespace
