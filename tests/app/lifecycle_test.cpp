// Creation and teardown: the record's states, failed creations leaving a
// zero-filled record (the sanitizer build checks that nothing leaks), the
// second Bluestein chain owning its own Rader records, and the teardown of
// kernels whose generation failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "config/device_query.h"
#include "common/ocl_test_env.h"
#include "common/fake_device.h"
#include "image/app_image.h"
#include "planner/axis_planner.h"
#include "core/rader_prime.h"

using namespace spekt::internal;

namespace {

// 8192 bytes, the same size DeviceSystem uses for its 1024-point buffer.
uint64_t kOneKiB[] = {1024 * 8};
uint64_t kZeroSize[] = {0};
uint64_t kPaddingThresholds[] = {17};
const unsigned char kJunk[48] = {0xFF};

TEST(Lifecycle, NullRecordIs2015) {
    EXPECT_EQ(createTransformApp(nullptr, minimalConfig()), kResultNoApp);
    destroyTransformApp(nullptr);  // harmless
}

TEST(Lifecycle, RecordThatIsNotZeroFilledIs8AndStaysUntouched) {
    // The record is cleared first, so that the one field set below is the only reason for the
    // refusal.
    TransformApp app;
    memset(&app, 0, sizeof(app));
    app.imageReadPosition = 7;
    DeviceFacts f = fakeFacts(kFakeVendorId);
    EXPECT_EQ(createTransformAppWithFacts(&app, minimalConfig(), &f), kResultAppNotZeroFilled);
    EXPECT_EQ(app.imageReadPosition, 7u);
    // With this field back at 0, the last byte is the only non-zero one, and a check that stopped
    // short of the record's end would let it pass.
    app.imageReadPosition = 0;
    reinterpret_cast<unsigned char*>(&app)[sizeof(app) - 1] = 1;  // the last byte counts too
    EXPECT_EQ(createTransformAppWithFacts(&app, minimalConfig(), &f), kResultAppNotZeroFilled);
}

TEST(Lifecycle, FailedCreationsLeaveTheRecordZeroFilled) {
    // Each row makes one change to a working configuration and names the code it must produce. The
    // lambdas capture nothing, so they convert to the plain function pointer.
    struct Failing {
        const char* name;
        void (*change)(TransformConfig&);
        ResultCode expected;
    };
    const Failing cases[] = {
        {"padding table incomplete",
         [](TransformConfig& c) {
             c.callerPaddingRows = 1;
             c.paddingThresholds = kPaddingThresholds;
         },
         kResultNoPaddingTable},
        {"no device", [](TransformConfig& c) { c.deviceRef = nullptr; }, kResultNoDevice},
        {"zero size after the padding table was built", [](TransformConfig& c) { c.bufferSizes = kZeroSize; },
         kResultZeroBufferSize},
        {"zero input size after the temporary sizes were allocated",
         [](TransformConfig& c) {
             c.separateInputBuffer = 1;
             c.inputBufferSizes = kZeroSize;
         },
         kResultZeroInputBufferSize},
        {"nothing to transform", [](TransformConfig& c) { c.axisLength[0] = 1; }, kResultNothingToTransform},
        {"damaged image",
         [](TransformConfig& c) {
             c.loadImage = 1;
             c.imageData = kJunk;
             c.imageSize = sizeof(kJunk);
         },
         kResultImageInvalid},
    };
    // Made-up device facts let the failures be provoked without an OpenCL device.
    DeviceFacts f = fakeFacts(kFakeVendorId);
    for (const Failing& row : cases) {
        // A fresh configuration per row keeps one row's change out of the next.
        TransformConfig c = minimalConfig();
        // The valid size has to be set before the row's change, because the zero-size row replaces
        // this same pointer.
        c.bufferSizes = kOneKiB;
        row.change(c);
        TransformApp app;
        memset(&app, 0, sizeof(app));
        EXPECT_EQ(createTransformAppWithFacts(&app, c, &f), row.expected) << row.name;
        EXPECT_TRUE(isZeroFilled(&app, sizeof(app))) << row.name;
    }
}

// One in-place 1-D transform of 1024 on the test device.
struct DeviceSystem {
    // Device and context are borrowed from the environment; only the buffer belongs to this
    // object.
    cl_device_id device;
    cl_context context;
    cl_mem buffer = nullptr;
    uint64_t bytes[1] = {1024 * 8};
    explicit DeviceSystem(const OclTestEnv* env) : device(env->device), context(env->context) {
        // No error code is requested, so a failed creation shows only as a null buffer. The tests
        // assert on that before they use it.
        buffer = clCreateBuffer(context, CL_MEM_READ_WRITE, bytes[0], nullptr, nullptr);
    }
    ~DeviceSystem() {
        if (buffer != nullptr) clReleaseMemObject(buffer);
    }
    // The returned configuration points at this object's members, so the object must outlive the
    // configuration and creations that use it.
    TransformConfig config() {
        TransformConfig c;
        memset(&c, 0, sizeof(c));
        c.dimensionCount = 1;
        c.axisLength[0] = 1024;
        c.deviceRef = &device;
        c.contextRef = &context;
        c.bufferSizes = bytes;
        c.buffer = &buffer;
        return c;
    }
};

TEST(Lifecycle, CreateOnADeviceThenDestroyTwice) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceSystem sys(env);
    ASSERT_NE(sys.buffer, nullptr);
    TransformConfig c = sys.config();
    TransformApp app;
    memset(&app, 0, sizeof(app));
    ResultCode r = createTransformApp(&app, c);
    ASSERT_EQ(r, kResultSuccess) << resultCodeText(r);
    EXPECT_EQ(app.configuration.vendorId != 0, true);
    EXPECT_NE(app.forwardPlan, nullptr);
    EXPECT_NE(app.inversePlan, nullptr);
    // A second creation on a created record is refused and changes nothing.
    DirectionPlan* forward = app.forwardPlan;
    // Comparing the plan pointer afterwards shows that the refused call did not replace the
    // existing plan.
    EXPECT_EQ(createTransformApp(&app, c), kResultAppNotZeroFilled);
    EXPECT_EQ(app.forwardPlan, forward);
    destroyTransformApp(&app);
    EXPECT_TRUE(isZeroFilled(&app, sizeof(app)));
    // The first call left the record zero-filled, so this one has nothing to release and must
    // accept that state.
    destroyTransformApp(&app);
    EXPECT_TRUE(isZeroFilled(&app, sizeof(app)));
    // The record is reusable.
    c.forwardOnly = 1;
    // This creation succeeds only if teardown really cleared the record; leftovers would give
    // kResultAppNotZeroFilled. With forwardOnly set, the inverse plan stays null.
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    EXPECT_EQ(app.inversePlan, nullptr);
    EXPECT_NE(app.forwardPlan, nullptr);
    destroyTransformApp(&app);
}

TEST(Lifecycle, SecondBluesteinChainOwnsItsRaderRecords) {
    // Teardown frees every upload's records: a shared array would be freed
    // twice (the sanitizer build reports it).
    TransformApp app;
    memset(&app, 0, sizeof(app));
    // The plan and the records below are built by hand with calloc, because destroyTransformApp
    // takes over freeing them at the end.
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    app.configuration.dimensionCount = 1;
    app.forwardPlan = plan;
    app.usesBluestein[0] = 1;
    plan->uploadCount[0] = 2;
    for (int u = 0; u < 2; u++) {
        KernelGenState& st = plan->uploads[0][u].state;
        st.raderCount = 2;
        st.raderRecords = static_cast<RaderPrime*>(calloc(2, sizeof(RaderPrime)));
        st.raderRecords[0].prime = 13;
        // The second record holds 19 for upload 0 and 20 for upload 1. The number serves only as a
        // marker here, so a copy taken from the wrong upload would show.
        st.raderRecords[1].prime = 19 + u;
    }
    // Fills secondUploads of axis 0 from uploads of the same axis. The loop below then expects
    // different arrays with equal contents.
    ASSERT_EQ(copySecondChain(plan, 0), kResultSuccess);
    for (int u = 0; u < 2; u++) {
        const KernelGenState& first = plan->uploads[0][u].state;
        const KernelGenState& second = plan->secondUploads[0][u].state;
        EXPECT_NE(first.raderRecords, second.raderRecords) << u;
        // This must stop the test on failure, since the next line reads record 1 of the copied
        // array.
        ASSERT_EQ(second.raderCount, 2);
        EXPECT_EQ(second.raderRecords[1].prime, 19 + u);
    }
    destroyTransformApp(&app);
    EXPECT_TRUE(isZeroFilled(&app, sizeof(app)));
}

TEST(Lifecycle, TeardownFreesKernelTextAfterAGeneratorError) {
    // printKernelSource keeps the text past the build; a generator error stops
    // every emitter, but not the release.
    TransformApp app;
    memset(&app, 0, sizeof(app));
    app.configuration.dimensionCount = 1;
    app.configuration.printKernelSource = 1;
    app.inversePlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    app.inversePlan->uploadCount[0] = 1;
    app.inversePlan->extraRealKernel = 1;
    // One upload belongs to an axis and the other is the extra one. The first is released directly
    // below, while the second is left for destroyTransformApp, so both ways of freeing the text
    // are covered.
    AxisUpload* uploads[] = {&app.inversePlan->uploads[0][0], &app.inversePlan->extraUpload};
    for (AxisUpload* upload : uploads) {
        // The error state is set by hand, together with text that is still allocated, as after a
        // generation that stopped midway.
        upload->state.status = kGenCodeBufferFull;
        upload->state.code = static_cast<char*>(malloc(64));
        upload->state.codeCapacity = 64;
        // The text takes 26 bytes with its terminator, well within the 64 allocated.
        strcpy(upload->state.code, "__kernel void Spekt_main(");
    }
    releaseKernelResources(&app, uploads[0]);
    // The release has to clear the pointer as well as free the text; otherwise the repeated
    // release and the final teardown would free it again.
    EXPECT_EQ(uploads[0]->state.code, nullptr);
    releaseKernelResources(&app, uploads[0]);  // repeated release is harmless
    destroyTransformApp(&app);
    EXPECT_TRUE(isZeroFilled(&app, sizeof(app)));
}

}  // namespace

namespace {

TEST(Lifecycle, ImageRoundTripOnTheDevice) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceSystem sys(env);
    ASSERT_NE(sys.buffer, nullptr);
    TransformApp saver;
    memset(&saver, 0, sizeof(saver));
    TransformConfig save = sys.config();
    save.saveImage = 1;
    ResultCode r = createTransformApp(&saver, save);
    ASSERT_EQ(r, kResultSuccess) << resultCodeText(r);
    // A successful creation has built its kernels: there must be binaries to save.
    ASSERT_NE(saver.forwardPlan->uploads[0][0].kernel, nullptr);
    ASSERT_NE(saver.imageData, nullptr);
    const uint8_t* begin = static_cast<const uint8_t*>(saver.imageData);
    // The image belongs to the saver's record, so it is copied, and its entries are counted,
    // before the record is destroyed.
    std::vector<uint8_t> image(begin, begin + saver.imageBytes);
    uint64_t kernels = countImageKernelEntries(&saver);
    destroyTransformApp(&saver);
    EXPECT_GT(kernels, 0u);

    // The same configuration builds from the image.
    TransformConfig load = sys.config();
    load.loadImage = 1;
    load.imageData = image.data();
    load.imageSize = image.size();
    TransformApp loader;
    memset(&loader, 0, sizeof(loader));
    r = createTransformApp(&loader, load);
    ASSERT_EQ(r, kResultSuccess) << resultCodeText(r);
    // The loader must take as many entries from the image as the saver counted, which shows that
    // no kernel was left out.
    EXPECT_EQ(loader.imageEntriesRead, kernels);
    EXPECT_EQ(loader.configuration.imageData, nullptr);  // the caller may free its copy now
    destroyTransformApp(&loader);

    // A damaged binary or another configuration never reaches the driver.
    std::vector<uint8_t> damaged = image;
    // One flipped bit in the middle of a copy is enough to spoil it. The length stays the same, so
    // load.imageSize still fits, and the intact image remains for the later cases.
    damaged[damaged.size() / 2] ^= 0x40;
    load.imageData = damaged.data();
    // The loader can be used again without clearing: it was destroyed above, and a failed creation
    // leaves it zero-filled. Otherwise the result would be kResultAppNotZeroFilled and hide the
    // image check.
    EXPECT_EQ(createTransformApp(&loader, load), kResultImageInvalid);
    EXPECT_TRUE(isZeroFilled(&loader, sizeof(loader)));
    // A truncated image: the bytes present are unchanged, but the second half is missing, and
    // imageSize states the shorter length.
    std::vector<uint8_t> half(image.begin(), image.begin() + image.size() / 2);
    load.imageData = half.data();
    load.imageSize = half.size();
    EXPECT_EQ(createTransformApp(&loader, load), kResultImageInvalid);
    TransformConfig other = sys.config();
    // The image is intact this time, and only the length differs, 512 against the 1024 it was
    // saved for. The refusal therefore comes from the mismatch and not from damage.
    other.axisLength[0] = 512;
    other.loadImage = 1;
    other.imageData = image.data();
    other.imageSize = image.size();
    EXPECT_EQ(createTransformApp(&loader, other), kResultImageInvalid);
    EXPECT_TRUE(isZeroFilled(&loader, sizeof(loader)));

    // A forward-only image holds the forward kernels only.
    TransformConfig forward = sys.config();
    forward.saveImage = 1;
    forward.forwardOnly = 1;
    ASSERT_EQ(createTransformApp(&saver, forward), kResultSuccess);
    // Both directions need the same number of kernels for this system, so twice the forward count
    // equals the full count: with one kernel per direction, 1 * 2 = 2.
    EXPECT_EQ(countImageKernelEntries(&saver) * 2, kernels);
    destroyTransformApp(&saver);
}

}  // namespace

namespace {

TEST(Lifecycle, AxisWithoutThreeKernelSplitIsRetriedWithBluestein) {
    // With 4 KiB of local memory, 14365 = 5 * 13^2 * 17 cannot be split into
    // three kernels while 17 goes to Rader's algorithm; without Rader it is
    // padded for Bluestein's algorithm. The first axis keeps its own plan.
    TransformConfig c = minimalConfig();
    c.dimensionCount = 2;
    c.axisLength[0] = 64;
    c.axisLength[1] = 14365;
    // A value chosen here, so that the last check can tell whether the retry left the caller's
    // setting in place.
    c.raderMultiplyBound = 60;
    ConfiguredApp a(c, fakeFacts(kVendorIdIntel, 4096));
    ASSERT_EQ(a.result, kResultSuccess);
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    a.app.inversePlan = plan;
    // Axis 0 is planned first, and its upload count is kept to show later that the retry on axis 1
    // did not disturb it.
    ASSERT_EQ(planAxisWithRetry(&a.app, plan, 0), kResultSuccess);
    uint64_t firstAxisUploads = plan->uploadCount[0];
    // Planning without the retry must fail first. If it succeeded, the rest of the test would pass
    // without the retry being exercised.
    ASSERT_EQ(planAxis(&a.app, plan, 1), kResultNoDecomposition) << "the case no longer needs the retry";
    ResultCode r = planAxisWithRetry(&a.app, plan, 1);
    EXPECT_EQ(r, kResultSuccess) << resultCodeText(r);
    EXPECT_EQ(a.app.usesBluestein[1], 1u);
    EXPECT_EQ(a.app.usesBluestein[0], 0u);
    EXPECT_EQ(plan->uploadCount[0], firstAxisUploads);
    // Bluestein's algorithm turns the transform into a convolution, which needs at least 2n - 1
    // points: 2 * 14365 - 1 = 28729.
    EXPECT_GE(plan->axisSizes[1][1], 2u * 14365 - 1);
    // Both Rader bounds must read as they should outside the retry, 60 being the value set above.
    // They sit in the configuration shared by the axes, so a value changed for one axis would
    // carry over to the next one planned.
    EXPECT_EQ(a.cfg().raderUpperBound, 16384u);
    EXPECT_EQ(a.cfg().raderMultiplyBound, 60u);
}

}  // namespace

namespace {

TEST(Lifecycle, TemporaryBufferOnlyWhenTheCallerDoesNotSupplyIt) {
    SPEKT_REQUIRE_DEVICE(env);
    DeviceSystem sys(env);
    DeviceFacts facts;
    // Real facts are needed here, since the second half creates a buffer in the device's own
    // context.
    ASSERT_EQ(queryDeviceFacts(env->device, &facts), kResultSuccess);

    // A caller's temporary buffer that is bound only at dispatch: the
    // library must not create (and then never release) one of its own.
    uint64_t tempBytes[1] = {4096};
    TransformConfig c = sys.config();
    // The caller announces a buffer and its size but leaves tempBuffer unset, which is the state
    // before a dispatch supplies it.
    c.callerTempBuffer = 1;
    c.tempBufferSizes = tempBytes;
    ConfiguredApp caller(c, facts);
    ASSERT_EQ(caller.result, kResultSuccess);
    // The need for a temporary buffer is set by hand, so the outcome depends only on who supplies
    // it.
    caller.app.configuration.tempBufferRequired = 1;
    EXPECT_EQ(createLibraryTempBuffer(&caller.app), kResultSuccess);
    EXPECT_EQ(caller.app.configuration.tempBuffer, nullptr);

    ConfiguredApp own(sys.config(), facts);
    ASSERT_EQ(own.result, kResultSuccess);
    // An empty plan is enough: creating the buffer marks its uploads, which is checked below.
    own.app.forwardPlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    own.app.configuration.tempBufferRequired = 1;
    own.app.configuration.tempBufferSizes[0] = 4096;
    ASSERT_EQ(createLibraryTempBuffer(&own.app), kResultSuccess);
    ASSERT_NE(own.app.configuration.tempBuffer, nullptr);
    size_t bytes = 0;
    // The size is asked of OpenCL itself, so the check covers the buffer really created and not
    // just the configured number.
    ASSERT_EQ(clGetMemObjectInfo(*own.app.configuration.tempBuffer, CL_MEM_SIZE, sizeof(bytes), &bytes, nullptr),
              CL_SUCCESS);
    EXPECT_EQ(bytes, 4096u);
    // A new buffer means the kernels' buffer arguments have to be set again, for the axis uploads
    // and for the extra upload alike.
    EXPECT_EQ(own.app.forwardPlan->uploads[0][0].bufferArgumentsChanged, 1u);
    EXPECT_EQ(own.app.forwardPlan->extraUpload.bufferArgumentsChanged, 1u);
    cl_mem temp = *own.app.configuration.tempBuffer;
    // The extra reference keeps the handle valid for the query after teardown. The count goes from
    // 1 to 2 here and back to 1 when the library releases its own; a leaked buffer would still
    // show 2.
    clRetainMemObject(temp);
    destroyTransformApp(&own.app);
    cl_uint references = 0;
    clGetMemObjectInfo(temp, CL_MEM_REFERENCE_COUNT, sizeof(references), &references, nullptr);
    EXPECT_EQ(references, 1u);  // only the test's own reference is left
    clReleaseMemObject(temp);
}

}  // namespace
