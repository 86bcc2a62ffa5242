// Creation on the device: what this build refuses with one clear code, the image round trip, and
// the push-constant block's size as the kernel sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/device_query.h"
#include "common/ocl_test_env.h"
#include "device_app_fixture.h"
#include "device_harness.h"
#include "core/app_records.h"
#include "core/device_facts.h"
#include "app/dispatch.h"

using namespace spekt::internal;

namespace {

// Checks both outcomes of creating a transform on a real device: a refused configuration must give
// its result code and leave the app record all zero bytes, and an accepted one must build, run and
// report sizes that agree with its kernel. The tests build a plain one-dimensional configuration,
// alter a few fields and pass it to createTransformApp with the app that the fixture holds. That
// app is used again within a test, so each successful creation is paired with a destroy before the
// next one. The image test compares two runs byte for byte, and the last test lets the device's
// own compiler measure a struct.
class Creation : public DeviceAppTest {
protected:
    // Everything not set here stays zero, so a test states only what differs from a plain
    // transform of this length. The configuration holds the addresses of the fixture's device and
    // context, not copies, so it must not outlive the fixture.
    TransformConfig configOf(uint64_t length) {
        TransformConfig c{};
        c.dimensionCount = 1;
        c.axisLength[0] = length;
        c.deviceRef = &device;
        c.contextRef = &context;
        return c;
    }
    // Compares the raw bytes of the whole record, padding included, so a single handle, pointer or
    // count left behind by a failed creation makes it false.
    bool zeroFilled() const {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&app);
        for (size_t i = 0; i < sizeof(app); i++)
            if (bytes[i] != 0) return false;
        return true;
    }
};

// Asks for the size first, then for the text. The extra zero byte keeps the string terminated even
// if the first query fails and leaves the size at 0; the list then reads as empty.
bool deviceHas(cl_device_id device, const char* extension) {
    size_t bytes = 0;
    clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, 0, nullptr, &bytes);
    std::string text(bytes + 1, '\0');
    clGetDeviceInfo(device, CL_DEVICE_EXTENSIONS, bytes, &text[0], nullptr);
    return extensionListHas(text.c_str(), extension);
}

// Half is storage only: vload_half and vstore_half are core OpenCL, so a device without
// cl_khr_fp16 builds half kernels too.
TEST_F(Creation, HalfStorageNeedsNoDeviceExtension) {
    TransformConfig c = configOf(256);
    c.precisionHalf = 1;
    testing::internal::CaptureStdout();
    ResultCode r = createTransformApp(&app, c);
    std::string out = testing::internal::GetCapturedStdout();
    // The extension lookup only adds to the failure message; the expected result is the same with
    // or without it.
    EXPECT_EQ(r, kResultSuccess) << "cl_khr_fp16: " << deviceHas(device, "cl_khr_fp16");
    EXPECT_EQ(out, "") << "no compiler log";
    destroyTransformApp(&app);
}

struct Pending {
    const char* what;
    uint64_t length;
    // A plain function pointer, so the lambdas in the table cannot capture anything and can change
    // only the configuration they are given.
    void (*tweak)(TransformConfig&);
};

TEST_F(Creation, LaterConfigurationsFailWithNotSupportedYet) {
    const Pending cases[] = {
        {"real-to-complex in the multi-kernel style on one kernel", 256, [](TransformConfig& c) {
             c.realToComplex = 1;
             c.noEvenLengthSplit = 1;
         }},
        {"cosine type 2 with a zero region", 256, [](TransformConfig& c) {
             c.cosineTransformType = 2;
             c.zeroPadAxis[0] = 1;
             c.zeroPadStart[0] = 10;
             c.zeroPadEnd[0] = 20;
         }},
        {"cosine and sine types both set", 256, [](TransformConfig& c) {
             c.cosineTransformType = 2;
             c.sineTransformType = 2;
         }},
        {"cosine type 3 of a real-to-complex transform", 256, [](TransformConfig& c) {
             c.cosineTransformType = 3;
             c.realToComplex = 1;
         }},
        {"sine type 1 in double-double", 256, [](TransformConfig& c) {
             c.sineTransformType = 1;
             c.precisionDoubleDouble = 1;
         }},
        {"convolution in double-double", 256, [](TransformConfig& c) {
             c.convolution = 1;
             c.precisionDoubleDouble = 1;
         }},
        {"convolution without the inverse plan its forward dispatch runs", 64, [](TransformConfig& c) {
             c.dimensionCount = 2;
             c.axisLength[1] = 8;
             c.convolution = 1;
             c.forwardOnly = 1;
         }},
        {"convolution into a separate output buffer", 256, [](TransformConfig& c) {
             c.convolution = 1;
             c.separateOutputBuffer = 1;
         }},
        {"convolution of one-dimensional real data", 256, [](TransformConfig& c) {
             c.convolution = 1;
             c.realToComplex = 1;
         }},
        {"convolution with two kernels over a batch of two", 256, [](TransformConfig& c) {
             c.convolution = 1;
             c.kernelCount = 2;
             c.batchCount = 2;
         }},
        {"convolution over the prime 1031 (Rader or Bluestein)", 1031, [](TransformConfig& c) { c.convolution = 1; }},
        {"kernel application in double-double", 256, [](TransformConfig& c) {
             c.kernelAppFlag = 1;
             c.precisionDoubleDouble = 1;
         }},
    };
    for (const Pending& p : cases) {
        // Each case starts from a fresh configuration, so no setting carries over from the case
        // before it.
        TransformConfig c = configOf(p.length);
        if (p.tweak != nullptr) p.tweak(c);
        testing::internal::CaptureStdout();
        ResultCode r = createTransformApp(&app, c);
        // The capture has to end before the checks, or their failure messages would land in the
        // captured text.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, kResultNotSupportedYet) << p.what;
        EXPECT_EQ(out, "") << p.what;
        EXPECT_TRUE(zeroFilled()) << p.what;
        // Runs after a refusal too: should a case unexpectedly succeed, its resources are released
        // and the next case still starts from an empty app.
        destroyTransformApp(&app);
    }
}

TEST_F(Creation, ImageRoundTripGivesIdenticalResults) {
    const DeviceSystem s{2, {48, 10}, 2, Storage::Single};
    uint64_t n = systemElements(s);
    DeviceBuffer buffer;
    // A single-precision complex element takes 8 bytes, two floats of 4.
    ASSERT_TRUE(buffer.create(context, n * 8, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &buffer);
    c.saveImage = 1;
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    ASSERT_GT(app.imageBytes, 40u);
    // Copied out because the app is destroyed before the image is loaded again; the vector also
    // has to stay alive through both later creations.
    std::vector<uint8_t> image(static_cast<const uint8_t*>(app.imageData),
                               static_cast<const uint8_t*>(app.imageData) + app.imageBytes);
    std::vector<Complex> x = randomSignal(n, 77);
    std::vector<uint8_t> fromSource = bytesAfterDispatches(&app, &buffer, queue, x, {kForward});
    destroyTransformApp(&app);

    // The rest of the configuration stays as it was, buffer included, so the two runs differ only
    // in where the program comes from.
    c.saveImage = 0;
    c.loadImage = 1;
    c.imageData = image.data();
    c.imageSize = image.size();
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    std::vector<uint8_t> fromImage = bytesAfterDispatches(&app, &buffer, queue, x, {kForward});
    // Two empty results would compare equal, so an empty first result has to fail here.
    ASSERT_FALSE(fromSource.empty());
    EXPECT_EQ(fromSource, fromImage);
    destroyTransformApp(&app);

    // A truncated image is refused before anything reaches the driver.
    c.imageSize = image.size() - 9;
    // loadImage and the data pointer are still set from the run above; only the stated size is 9
    // bytes short.
    EXPECT_EQ(createTransformApp(&app, c), kResultImageInvalid);
    EXPECT_TRUE(zeroFilled());
}

// The PushConsts type of a generated kernel, compiled into a probe kernel that writes its size:
// the dispatch passes exactly that many bytes.
TEST_F(Creation, PushConstantBlockMatchesTheKernelsType) {
    for (uint64_t wide : {0, 1}) {
        TransformConfig c = configOf(240);
        c.offsetsAtDispatch = 1;
        c.wideIndexing = wide;
        c.printKernelSource = 1;  // keeps the text
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
        // The first kernel of axis 0 stands for the plan, which has just this one axis.
        const AxisUpload* upload = &app.forwardPlan->uploads[0][0];
        ASSERT_NE(upload->state.code, nullptr);
        std::string code = upload->state.code;
        size_t from = code.find("typedef struct {");
        size_t to = code.find("}PushConsts;");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        // The cut runs from the typedef up to, but not including, the closing brace and name,
        // which the next literal puts back. Text ahead of the typedef is lost, so the probe
        // enables doubles itself.
        std::string probe = "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n" + code.substr(from, to - from) +
                            "}PushConsts;\n__kernel void probe(__global ulong* out) { out[0] = sizeof(PushConsts); }\n";
        const char* text = probe.c_str();
        cl_int status = CL_SUCCESS;
        cl_program program = clCreateProgramWithSource(context, 1, &text, nullptr, &status);
        ASSERT_EQ(clBuildProgram(program, 1, &device, nullptr, nullptr, nullptr), CL_SUCCESS) << probe;
        cl_kernel kernel = clCreateKernel(program, "probe", &status);
        cl_mem out = clCreateBuffer(context, CL_MEM_READ_WRITE, 8, nullptr, &status);
        clSetKernelArg(kernel, 0, sizeof(cl_mem), &out);
        size_t one = 1;
        clEnqueueNDRangeKernel(queue, kernel, 1, nullptr, &one, &one, 0, nullptr, nullptr);
        // Starts at 0, a size that matches neither expected value, so a read that fails cannot
        // pass. The read blocks, so the value is there when it is compared.
        uint64_t size = 0;
        clEnqueueReadBuffer(queue, out, CL_TRUE, 0, 8, &size, 0, nullptr, nullptr);
        EXPECT_EQ(size, pushConstantBlockBytes(upload)) << "wideIndexing " << wide;
        // Fixed numbers as well, since the comparison above would still hold if the struct and the
        // host's count changed together: 8 bytes normally, twice that with wide indexing.
        EXPECT_EQ(size, wide ? 16u : 8u);
        clReleaseMemObject(out);
        clReleaseKernel(kernel);
        clReleaseProgram(program);
        destroyTransformApp(&app);
    }
}

}  // namespace
