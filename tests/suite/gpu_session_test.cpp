// Device numbering across platforms, through made-up platforms, and the session on the real
// OpenCL device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/ocl_test_env.h"
#include "gpu_session.h"
#include "transfers.h"

namespace {

// One made-up platform: its device count and how its two device queries answer.
struct FakePlatform {
    cl_uint devices;
    cl_int countStatus;  // answer of the count query
    cl_int listStatus;   // answer of the list query
};

// platformStatus and infoStatus apply to the whole machine, while the two codes in FakePlatform
// affect one platform each.
struct FakeMachine {
    std::vector<FakePlatform> platforms;
    cl_int platformStatus;
    cl_int infoStatus;
};

// The callbacks have no context argument, so they find their machine here. It is a borrowed
// pointer: set it before using kFakeQueries and keep the machine alive during the calls. listOn
// leaves it set, which lets a test call selectDevice on the same machine afterwards.
const FakeMachine* gMachine = nullptr;

// Handles encode positions: platform p is p + 1, device d of platform p is (p + 1) * 100 + d.
cl_platform_id platformHandle(size_t p) { return reinterpret_cast<cl_platform_id>(p + 1); }
// Undoes the p + 1 of platformHandle, an offset that keeps platform 0 from having a null handle.
size_t platformOf(cl_platform_id handle) { return reinterpret_cast<uintptr_t>(handle) - 1; }
// Handles stay distinct only below 100 devices per platform. Device 0 of platform 1 is 200, which
// fakeDeviceInfo decodes as 200 / 100 - 1 = 1 and 200 % 100 = 0.
cl_device_id deviceHandle(size_t p, cl_uint d) { return reinterpret_cast<cl_device_id>((p + 1) * 100 + d); }

cl_int fakePlatformIDs(cl_uint entries, cl_platform_id* platforms, cl_uint* count) {
    if (gMachine->platformStatus != CL_SUCCESS) return gMachine->platformStatus;
    // The count is the full number of platforms even when entries is smaller, as with
    // clGetPlatformIDs.
    if (count != nullptr) *count = static_cast<cl_uint>(gMachine->platforms.size());
    for (cl_uint p = 0; platforms != nullptr && p < entries && p < gMachine->platforms.size(); p++)
        platforms[p] = platformHandle(p);
    return CL_SUCCESS;
}

cl_int fakeDeviceIDs(cl_platform_id platform, cl_device_type, cl_uint entries, cl_device_id* devices,
                     cl_uint* count) {
    size_t p = platformOf(platform);
    // at() throws for a handle that matches no platform instead of reading past the vector.
    const FakePlatform& fake = gMachine->platforms.at(p);
    // A null device array marks the count query, so one callback can answer the two queries with
    // separate codes. The count query must pass a valid count pointer.
    if (devices == nullptr) {
        if (fake.countStatus != CL_SUCCESS) return fake.countStatus;
        *count = fake.devices;
        // The zero count is already written when CL_DEVICE_NOT_FOUND is returned, the code OpenCL
        // uses for a platform without matching devices.
        return fake.devices == 0 ? CL_DEVICE_NOT_FOUND : CL_SUCCESS;
    }
    if (fake.listStatus != CL_SUCCESS) return fake.listStatus;
    for (cl_uint d = 0; d < entries && d < fake.devices; d++) devices[d] = deviceHandle(p, d);
    return CL_SUCCESS;
}

cl_int fakeDeviceInfo(cl_device_id device, cl_device_info name, size_t size, void* value, size_t*) {
    if (gMachine->infoStatus != CL_SUCCESS) return gMachine->infoStatus;
    uintptr_t code = reinterpret_cast<uintptr_t>(device);
    // Any query other than CL_DEVICE_NAME gets the version text, so a new kind of query would need
    // its own branch.
    std::string text = name == CL_DEVICE_NAME
                           ? "fake" + std::to_string(code / 100 - 1) + "." + std::to_string(code % 100)
                           : std::string("OpenCL 1.2 fake");
    // The extra byte is the terminating zero, which memcpy copies too.
    if (text.size() + 1 > size) return CL_INVALID_VALUE;
    memcpy(value, text.c_str(), text.size() + 1);
    return CL_SUCCESS;
}

const DeviceQueries kFakeQueries = {fakePlatformIDs, fakeDeviceIDs, fakeDeviceInfo};

struct Listing {
    ResultCode result;
    std::string text;
};

// Captures what listDevicesWith prints by sending it to a temporary file and reading that back.
Listing listOn(const FakeMachine& machine) {
    gMachine = &machine;
    Listing listing = {0, ""};
    FILE* out = tmpfile();
    // No test expects ~0u, so a missing temporary file shows up as a failed comparison.
    if (out == nullptr) return {~0u, "no temporary file"};
    listing.result = listDevicesWith(&kFakeQueries, out);
    // The position after the last write equals the length of the text, so it has to be taken
    // before rewind.
    long size = ftell(out);
    rewind(out);
    listing.text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (!listing.text.empty() && fread(&listing.text[0], 1, listing.text.size(), out) != listing.text.size())
        listing.text = "short read";
    fclose(out);
    return listing;
}

constexpr cl_int kOk = CL_SUCCESS;

TEST(DeviceNumbering, TwoPlatformsOfTwoDevices) {
    FakeMachine machine = {{{2, kOk, kOk}, {2, kOk, kOk}}, kOk, kOk};
    Listing listing = listOn(machine);
    EXPECT_EQ(listing.result, 0u);
    EXPECT_EQ(listing.text,
              "Platform id: 0 Device id: 0 name: fake0.0 API:OpenCL 1.2 fake\n"
              "Platform id: 0 Device id: 1 name: fake0.1 API:OpenCL 1.2 fake\n"
              "Platform id: 1 Device id: 2 name: fake1.0 API:OpenCL 1.2 fake\n"
              "Platform id: 1 Device id: 3 name: fake1.1 API:OpenCL 1.2 fake\n");

    GpuSession session = {};
    // Index 2 lies past the two devices of platform 0 and so must land on device 0 of platform 1.
    session.deviceIndex = 2;
    bool found = false;
    EXPECT_EQ(selectDevice(&kFakeQueries, &session, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(session.platform, platformHandle(1));
    EXPECT_EQ(session.device, deviceHandle(1, 0));
}

// A platform without devices (CL_DEVICE_NOT_FOUND) or whose count query fails, as a stale ICD
// entry does, is passed over; the numbering of the other devices goes on unbroken and the
// platform id stays the platform's position.
TEST(DeviceNumbering, PlatformsWithoutDevicesAreSkipped) {
    // Platform 1 has no devices, and its failing list status would surface if the list were still
    // requested. Platform 2 claims three devices behind a failing count query, and they must not
    // use up numbers. Device 1 is therefore the first device of platform 3.
    FakeMachine machine = {
        {{1, kOk, kOk}, {0, kOk, CL_INVALID_VALUE}, {3, CL_INVALID_PLATFORM, kOk}, {2, kOk, kOk}}, kOk, kOk};
    Listing listing = listOn(machine);
    EXPECT_EQ(listing.result, 0u);
    EXPECT_EQ(listing.text,
              "Platform id: 0 Device id: 0 name: fake0.0 API:OpenCL 1.2 fake\n"
              "Platform id: 3 Device id: 1 name: fake3.0 API:OpenCL 1.2 fake\n"
              "Platform id: 3 Device id: 2 name: fake3.1 API:OpenCL 1.2 fake\n");

    GpuSession session = {};
    session.deviceIndex = 1;
    bool found = false;
    EXPECT_EQ(selectDevice(&kFakeQueries, &session, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(session.device, deviceHandle(3, 0));
}

TEST(DeviceNumbering, IndexPastTheLastDeviceFindsNothing) {
    FakeMachine machine = {{{2, kOk, kOk}, {0, kOk, kOk}}, kOk, kOk};
    // Set by hand because this test does not go through listOn.
    gMachine = &machine;
    GpuSession session = {};
    session.deviceIndex = 2;
    // Starting from true proves that selectDevice clears the flag itself when the index is out of
    // range.
    bool found = true;
    EXPECT_EQ(selectDevice(&kFakeQueries, &session, &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(session.device, nullptr);
}

TEST(DeviceNumbering, QueryFailuresGiveTheirCodes) {
    struct Case {
        const char* what;
        FakeMachine machine;
        ResultCode result;
        const char* text;  // lines printed before the failure
    };
    // The cases fail at different depths. In the second, platform 0 is printed before the list
    // query of platform 1 fails, so its line stays in the output, and a good count followed by a
    // bad list is an error rather than a skipped platform. A machine without platforms succeeds
    // with empty text.
    const Case cases[] = {
        {"platform query", {{{1, kOk, kOk}}, CL_OUT_OF_HOST_MEMORY, kOk}, 4042, ""},
        {"device list query after a good count", {{{1, kOk, kOk}, {2, kOk, CL_OUT_OF_RESOURCES}}, kOk, kOk}, 4044,
         "Platform id: 0 Device id: 0 name: fake0.0 API:OpenCL 1.2 fake\n"},
        {"device info query", {{{1, kOk, kOk}}, kOk, CL_INVALID_DEVICE}, 4050, ""},
        {"no platforms at all", {{}, kOk, kOk}, 0, ""},
    };
    for (const Case& c : cases) {
        Listing listing = listOn(c.machine);
        EXPECT_EQ(listing.result, c.result) << c.what;
        EXPECT_EQ(listing.text, c.text) << c.what;
    }
}

// The same numbering on the machine's own OpenCL platforms.
TEST(DeviceSession, RealListingAndSelectionAgree) {
    SPEKT_REQUIRE_DEVICE(env);
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(listDevicesWith(openclDeviceQueries(), out), 0u);
    long size = ftell(out);
    fclose(out);
    // The text depends on the machine, so its presence is all that can be checked.
    EXPECT_GT(size, 0);

    GpuSession session = {};
    bool found = false;
    ASSERT_EQ(selectDevice(openclDeviceQueries(), &session, &found), 0u);
    EXPECT_TRUE(found);
    // The zeroed session asks for index 0, which must be the device the shared test environment
    // uses.
    EXPECT_EQ(session.device, env->device);
}

TEST(DeviceSession, RunSampleReleasesWhatItCreated) {
    SPEKT_REQUIRE_DEVICE(env);
    GpuSession session = {};
    EXPECT_EQ(runSample(&session, 9, 0, nullptr, nullptr), 0u);  // no sample 9: nothing runs
    EXPECT_EQ(session.device, env->device);
    // Context and queue must read null after the run, so nothing later can reach a released
    // handle, while the device stays selected.
    EXPECT_EQ(session.context, nullptr);
    EXPECT_EQ(session.queue, nullptr);
}

// No device with the index: nothing is created, the (empty) sample runs, and releasing the
// queue that does not exist reports 4049.
TEST(DeviceSession, RunSamplePastTheLastDeviceReportsQueueRelease) {
    SPEKT_REQUIRE_DEVICE(env);
    GpuSession session = {};
    // 1 << 20 is 1048576, far beyond the device count of a real machine.
    session.deviceIndex = 1u << 20;
    EXPECT_EQ(runSample(&session, 9, 0, nullptr, nullptr), 4049u);
    EXPECT_EQ(session.device, nullptr);
}

// The session borrows platform, device and context from the shared environment, so the fixture
// releases nothing but its own buffer.
class Transfers : public ::testing::Test {
protected:
    void SetUp() override {
        env = oclTestEnv();
        // GTEST_SKIP returns from SetUp at once, yet TearDown still runs, which is why buffer
        // starts null and is tested there.
        if (env == nullptr) GTEST_SKIP() << kNoDeviceSkip;
        session.platform = env->platform;
        session.device = env->device;
        session.context = env->context;
        cl_int err = CL_SUCCESS;
        buffer = clCreateBuffer(env->context, CL_MEM_READ_WRITE, kBytes, nullptr, &err);
        ASSERT_EQ(err, CL_SUCCESS);
    }
    void TearDown() override {
        if (buffer != nullptr) clReleaseMemObject(buffer);
    }

    static constexpr size_t kBytes = 4099;  // not a multiple of any element size
    const OclTestEnv* env = nullptr;
    GpuSession session = {};
    cl_mem buffer = nullptr;
};

TEST_F(Transfers, UploadThenDownloadGivesTheSameBytes) {
    std::vector<unsigned char> sent(kBytes);
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats (7, 138, 13,
    // ...), and data shifted by less than 256 bytes would not compare equal.
    for (size_t i = 0; i < kBytes; i++) sent[i] = static_cast<unsigned char>(i * 131 + 7);
    ASSERT_EQ(uploadToBuffer(&session, sent.data(), &buffer, kBytes), 0u);
    std::vector<unsigned char> back(kBytes, 0);
    ASSERT_EQ(downloadFromBuffer(&session, back.data(), &buffer, kBytes), 0u);
    EXPECT_EQ(back, sent);

    // A shorter copy touches only the start of the buffer.
    std::vector<unsigned char> head(16, 0xEE);
    ASSERT_EQ(uploadToBuffer(&session, head.data(), &buffer, head.size()), 0u);
    ASSERT_EQ(downloadFromBuffer(&session, back.data(), &buffer, kBytes), 0u);
    // Bytes 15 and 16 straddle the end of the short copy. sent[16] is (16 * 131 + 7) mod 256 = 55,
    // not 0xEE, so a copy running one byte too far would be noticed.
    EXPECT_EQ(back[15], 0xEE);
    EXPECT_EQ(back[16], sent[16]);
}

TEST_F(Transfers, FailuresGiveTheirCodes) {
    // The host side holds all 4100 bytes, so the request exceeds nothing but the 4099-byte device
    // buffer.
    std::vector<unsigned char> host(kBytes + 1, 0);
    EXPECT_EQ(uploadToBuffer(&session, host.data(), &buffer, kBytes + 1), 4029u);  // past the end
    EXPECT_EQ(downloadFromBuffer(&session, host.data(), &buffer, kBytes + 1), 4029u);
    // A copy keeps the fixture's session intact. Without a context the expected code is 4048,
    // distinct from the 4029 of a failed copy.
    GpuSession noContext = session;
    noContext.context = nullptr;
    EXPECT_EQ(uploadToBuffer(&noContext, host.data(), &buffer, 8), 4048u);
    EXPECT_EQ(downloadFromBuffer(&noContext, host.data(), &buffer, 8), 4048u);
}

}  // namespace
