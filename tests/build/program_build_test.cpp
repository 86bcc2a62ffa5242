// The program build on the device: from source, from consecutive image entries, and its failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "build/program_build.h"
#include "common/ocl_test_env.h"
#include "app/app_lifecycle.h"
#include "core/app_records.h"
#include "image/app_image.h"

using namespace spekt::internal;

namespace {

// Compiles small OpenCL kernels through buildKernelProgram, either from their text or from a saved
// image, and runs the successful ones to see which kernel was really built. The loading tests
// first build with saveImage set, pack the kept binaries with imageOf, switch the application over
// with loadFrom, and build new uploads against the image. The application's read position ties
// those builds together: an accepted entry moves it forward, while a refused one leaves it in
// place. The scale factor in the kernel text shows up in the computed result, so a mixed-up entry
// is visible.
const char kScaleSource[] =
    "__kernel void Spekt_main(__global float* data) { data[get_global_id(0)] *= %d.0f; }";
// The undeclared identifier gives the compiler something to name in its log, which the failure
// test then searches for.
const char kBrokenSource[] = "__kernel void Spekt_main(__global float* data) { data[0] = undeclaredName; }";

// Equal factors give identical text and so the same text hash, which the loading tests rely on
// when they build a second upload for a saved entry.
std::string scaleSource(int factor) {
    char text[256];
    snprintf(text, sizeof(text), kScaleSource, factor);
    return text;
}

// Varies just the upload index, matching the uploads[0][i] slots that imageOf fills, so index i
// here names the i-th packed entry.
uint64_t entryIdentity(uint64_t index) { return imageEntryIdentity(0, 0, index, ImageEntryKind::FirstChain); }

class ProgramBuild : public ::testing::Test {
protected:
    // A skip returns from here with app still null and no uploads. TearDown runs even so, and its
    // loop and free(nullptr) then do nothing.
    void SetUp() override {
        env = oclTestEnv();
        if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip;
        app = static_cast<TransformApp*>(calloc(1, sizeof(TransformApp)));
        device = env->device;
        context = env->context;
        // The configuration holds pointers to these fixture members, not the handles themselves,
        // so the members must outlive every build.
        app->configuration.deviceRef = &device;
        app->configuration.contextRef = &context;
    }
    // Kernel resources go before the upload that holds them, and the application goes last because
    // each release call takes it as an argument.
    void TearDown() override {
        for (AxisUpload* u : uploads) {
            releaseKernelResources(app, u);
            free(u);
        }
        free(app);
    }
    // A zero-filled upload holding `text` as its kernel text; released and freed by TearDown.
    AxisUpload* uploadWithCode(const std::string& text) {
        AxisUpload* upload = static_cast<AxisUpload*>(calloc(1, sizeof(AxisUpload)));
        // The text is on the C heap because a failed build frees it. The extra byte holds the
        // terminator, which codeLength leaves out.
        upload->state.code = static_cast<char*>(malloc(text.size() + 1));
        memcpy(upload->state.code, text.c_str(), text.size() + 1);
        upload->state.codeLength = static_cast<int64_t>(text.size());
        uploads.push_back(upload);
        return upload;
    }
    // Builds `upload` as the forward plan's axis-0 upload `index`: the image
    // entry it loads must carry that identity.
    ResultCode build(AxisUpload* upload, uint64_t index = 0) {
        return buildKernelProgram(app, upload, entryIdentity(index));
    }
    // Runs the upload's kernel over four floats of value 1 and returns the first result.
    float runOnOnes(AxisUpload* upload) {
        float values[4] = {1, 1, 1, 1};
        cl_int status = CL_SUCCESS;
        // The copy flag gives the buffer its own copy of the ones, so the same host array can
        // later receive the results.
        cl_mem buffer = clCreateBuffer(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, sizeof(values), values,
                                       &status);
        EXPECT_EQ(status, CL_SUCCESS);
        clSetKernelArg(upload->kernel, 0, sizeof(cl_mem), &buffer);
        size_t global = 4;
        EXPECT_EQ(clEnqueueNDRangeKernel(env->queue, upload->kernel, 1, nullptr, &global, nullptr, 0, nullptr,
                                         nullptr),
                  CL_SUCCESS);
        // The read is blocking, so the results are in values before the buffer is released and the
        // first element is returned.
        clEnqueueReadBuffer(env->queue, buffer, CL_TRUE, 0, sizeof(values), values, 0, nullptr, nullptr);
        clReleaseMemObject(buffer);
        return values[0];
    }

    const OclTestEnv* env = nullptr;
    TransformApp* app = nullptr;
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    std::vector<AxisUpload*> uploads;
};

// The first build runs with saveImage still zero from calloc and must leave no binary; the second
// sets it and must keep one.
TEST_F(ProgramBuild, SourceBuildsKernelAndKeepsBinaryOnlyWhenSaving) {
    AxisUpload* plain = uploadWithCode(scaleSource(2));
    ASSERT_EQ(build(plain), kResultSuccess);
    EXPECT_NE(plain->program, nullptr);
    EXPECT_NE(plain->kernel, nullptr);
    EXPECT_EQ(plain->binary, nullptr);
    EXPECT_EQ(plain->binaryBytes, 0u);
    EXPECT_NE(plain->state.code, nullptr) << "the text stays for the caller to free or print";
    EXPECT_FLOAT_EQ(runOnOnes(plain), 2.0f);

    app->configuration.saveImage = 1;
    AxisUpload* saved = uploadWithCode(scaleSource(3));
    ASSERT_EQ(build(saved), kResultSuccess);
    EXPECT_NE(saved->binary, nullptr);
    EXPECT_GT(saved->binaryBytes, 0u);
}

TEST_F(ProgramBuild, CompileFailurePrintsLogThenSourceAndReturns4031) {
    AxisUpload* upload = uploadWithCode(kBrokenSource);
    // Capture ends before the assertions run, so their own messages still reach the console.
    testing::internal::CaptureStdout();
    ResultCode result = build(upload);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, kResultBuildProgramFailed);
    // The broken source contains this name too. If the source were printed first, the first hit
    // would lie inside it, behind sourceAt, and the order check would fail.
    size_t logAt = out.find("undeclaredName");
    size_t sourceAt = out.find(std::string(kBrokenSource) + "\n");
    ASSERT_NE(logAt, std::string::npos) << out;
    ASSERT_NE(sourceAt, std::string::npos) << out;
    EXPECT_LT(logAt, sourceAt) << "the build log comes before the source";
    EXPECT_EQ(upload->state.code, nullptr) << "the text is freed on failure";
    EXPECT_EQ(upload->kernel, nullptr);
    // The program stays for the application teardown, which releases it.
    releaseKernelResources(app, upload);
    EXPECT_EQ(upload->program, nullptr);
}

TEST_F(ProgramBuild, UnknownKernelNameGives4017AndDropsTheBinary) {
    // With saving on, a successful build keeps its binary, so the null check below shows that the
    // failure path dropped it.
    app->configuration.saveImage = 1;
    AxisUpload* upload = uploadWithCode(scaleSource(2));
    // The source compiles, but it defines just Spekt_main, so the failure comes at kernel creation
    // rather than at the build.
    strcpy(upload->kernelName, "Spekt_main_R2C");
    EXPECT_EQ(build(upload), kResultCreateKernelFailed);
    EXPECT_EQ(upload->binary, nullptr);
    EXPECT_EQ(upload->state.code, nullptr);
}

// The image the writer packs from `binaries`, as the forward plan's axis-0
// uploads 0, 1, ... of a forward-only application (fingerprint 0), each
// entry built from the kernel text of the same index in `texts`.
std::vector<uint8_t> imageOf(const std::vector<std::vector<uint8_t>>& binaries,
                             const std::vector<std::string>& texts) {
    // A separate writer application keeps the packing apart from the fixture's application and its
    // flags.
    TransformApp* writer = static_cast<TransformApp*>(calloc(1, sizeof(TransformApp)));
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    writer->configuration.dimensionCount = 1;
    writer->configuration.forwardOnly = 1;
    writer->forwardPlan = plan;
    plan->uploadCount[0] = binaries.size();
    for (size_t i = 0; i < binaries.size(); i++) {
        // The plan borrows these bytes from the caller's vectors, so freeing the plan below must
        // not free them.
        plan->uploads[0][i].binary = const_cast<uint8_t*>(binaries[i].data());
        plan->uploads[0][i].binaryBytes = binaries[i].size();
        // The hash is of the text and not of the binary; loading compares it with the text of the
        // upload being built.
        plan->uploads[0][i].codeHash = kernelTextHash(texts[i].c_str());
    }
    EXPECT_EQ(writeApplicationImage(writer), kResultSuccess);
    const uint8_t* bytes = static_cast<const uint8_t*>(writer->imageData);
    // The bytes are copied out before the writer's image is freed.
    std::vector<uint8_t> image(bytes, bytes + writer->imageBytes);
    free(writer->imageData);
    free(plan);
    free(writer);
    return image;
}

// Needs an upload built with saveImage set; otherwise binary is null and there is nothing to copy.
std::vector<uint8_t> binaryOf(const AxisUpload* u) {
    const uint8_t* b = static_cast<const uint8_t*>(u->binary);
    return std::vector<uint8_t>(b, b + u->binaryBytes);
}

// Switches the application from saving an image to loading `image` as
// creation does: the whole image is checked, then read from its first entry.
ResultCode loadFrom(TransformApp* app, std::vector<uint8_t>* image) {
    app->configuration.saveImage = 0;
    app->configuration.loadImage = 1;
    // The application keeps a pointer into the vector, so the caller must keep the image alive and
    // unresized while kernels are loaded from it.
    app->configuration.imageData = image->data();
    app->configuration.imageSize = image->size();
    app->imageFingerprint = 0;
    return openImageForLoading(app);
}

TEST_F(ProgramBuild, LoadedKernelsComeFromConsecutiveEntries) {
    app->configuration.saveImage = 1;
    AxisUpload* twice = uploadWithCode(scaleSource(2));
    AxisUpload* thrice = uploadWithCode(scaleSource(3));
    ASSERT_EQ(build(twice), kResultSuccess);
    ASSERT_EQ(build(thrice), kResultSuccess);
    std::vector<uint8_t> image = imageOf({binaryOf(twice), binaryOf(thrice)}, {scaleSource(2), scaleSource(3)});

    ASSERT_EQ(loadFrom(app, &image), kResultSuccess);
    AxisUpload* first = uploadWithCode(scaleSource(2));
    AxisUpload* second = uploadWithCode(scaleSource(3));
    ASSERT_EQ(build(first, 0), kResultSuccess);
    // The first entry starts right after the image header, so after one load the position has
    // passed that header, one entry header and the first binary.
    EXPECT_EQ(app->imageReadPosition, kImageHeaderBytes + kImageEntryHeaderBytes + twice->binaryBytes);
    ASSERT_EQ(build(second, 1), kResultSuccess);
    // The second load ends exactly at the end of the image, which leaves nothing for a third
    // kernel.
    EXPECT_EQ(app->imageReadPosition, image.size());
    EXPECT_FLOAT_EQ(runOnOnes(first), 2.0f);
    EXPECT_FLOAT_EQ(runOnOnes(second), 3.0f);

    // A third kernel finds no entry: the image does not match, and nothing reaches the driver.
    AxisUpload* third = uploadWithCode(scaleSource(4));
    EXPECT_EQ(build(third, 2), kResultImageInvalid);
    EXPECT_EQ(third->program, nullptr);
    EXPECT_EQ(third->state.code, nullptr);
}

TEST_F(ProgramBuild, EntryRunningPastTheImageIsRefusedBeforeTheDriver) {
    app->configuration.saveImage = 1;
    AxisUpload* source = uploadWithCode(scaleSource(2));
    ASSERT_EQ(build(source), kResultSuccess);
    std::vector<uint8_t> image = imageOf({binaryOf(source)}, {scaleSource(2)});
    uint64_t tooLong = source->binaryBytes + 1;
    // The word 8 bytes into the entry header holds the binary's length; one byte too many makes
    // the last entry run past the image.
    memcpy(image.data() + kImageHeaderBytes + 8, &tooLong, 8);
    // The checksum is renewed after the change, so the refusal is due to the length and not to a
    // checksum mismatch.
    uint64_t checksum = imageChecksum(image.data(), image.size());
    memcpy(image.data() + kImageChecksumWord, &checksum, 8);

    EXPECT_EQ(loadFrom(app, &image), kResultImageInvalid);
    AxisUpload* loaded = uploadWithCode(scaleSource(2));
    // Even after the failed opening a build must be refused, with no program created.
    EXPECT_EQ(build(loaded), kResultImageInvalid);
    EXPECT_EQ(loaded->program, nullptr);
}

// An entry builds only the kernel it was saved for.
TEST_F(ProgramBuild, EntryOfAnotherKernelIsRefusedBeforeTheDriver) {
    app->configuration.saveImage = 1;
    AxisUpload* source = uploadWithCode(scaleSource(2));
    ASSERT_EQ(build(source), kResultSuccess);
    // Both entries carry the same binary and the same text, so identity is the sole difference
    // between them.
    std::vector<uint8_t> image = imageOf({binaryOf(source), binaryOf(source)}, {scaleSource(2), scaleSource(2)});
    ASSERT_EQ(loadFrom(app, &image), kResultSuccess);
    AxisUpload* loaded = uploadWithCode(scaleSource(2));
    // The read position is still at entry 0 while the upload asks for index 1. The entry is not
    // skipped to find a match.
    EXPECT_EQ(build(loaded, 1), kResultImageInvalid);
    EXPECT_EQ(loaded->program, nullptr);
    EXPECT_EQ(app->imageReadPosition, kImageHeaderBytes);
}

// A binary built from another kernel text for the same place (an image saved
// by a generator that wrote other kernels for this configuration) would run
// with this generator's launch values: it is refused before the driver.
TEST_F(ProgramBuild, EntryBuiltFromAnotherKernelTextIsRefusedBeforeTheDriver) {
    app->configuration.saveImage = 1;
    AxisUpload* source = uploadWithCode(scaleSource(2));
    ASSERT_EQ(build(source), kResultSuccess);
    std::vector<uint8_t> image = imageOf({binaryOf(source)}, {scaleSource(2)});
    ASSERT_EQ(loadFrom(app, &image), kResultSuccess);
    // The index is the same as the saved entry's, so just the text hash can tell the two kernels
    // apart.
    AxisUpload* other = uploadWithCode(scaleSource(3));
    EXPECT_EQ(build(other), kResultImageInvalid);
    EXPECT_EQ(other->program, nullptr);
    EXPECT_EQ(app->imageReadPosition, kImageHeaderBytes);
    // The refusal left the read position at this entry, so a matching upload can still load it.
    AxisUpload* same = uploadWithCode(scaleSource(2));
    ASSERT_EQ(build(same), kResultSuccess);
    EXPECT_FLOAT_EQ(runOnOnes(same), 2.0f);
}

TEST_F(ProgramBuild, ForeignBinaryFailsAtCreationOrBuild) {
    // The image itself is well formed and its text hash matches, so the meaningless 256 bytes get
    // as far as the driver.
    std::vector<uint8_t> image = imageOf({std::vector<uint8_t>(256, 0xA5)}, {scaleSource(2)});
    ASSERT_EQ(loadFrom(app, &image), kResultSuccess);
    AxisUpload* loaded = uploadWithCode(scaleSource(2));
    testing::internal::CaptureStdout();
    ResultCode result = build(loaded);
    testing::internal::GetCapturedStdout();
    // OpenCL drivers differ in when they reject a bad binary, at program creation or at the build,
    // so either status is accepted.
    EXPECT_TRUE(result == kResultCreateProgramFailed || result == kResultBuildProgramFailed) << result;
    EXPECT_EQ(loaded->kernel, nullptr);
}

}  // namespace
