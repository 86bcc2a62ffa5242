// The private-value bound of a work-group, by device type: on a CPU device an axis whose
// one-kernel group would keep more than the bound in private values is split over more kernels,
// and every kernel's groups stay within it after the setup; GPU rows and devices of unknown
// type keep the one-kernel plans. (What the bound prevents, a crash of PoCL's worker thread, is
// shown on the device in tests/device/group_private_test.cpp.)
#include <gtest/gtest.h>

#include <CL/cl.h>

#include "app/kernel_generation.h"
#include "core/group_private.h"
#include "planner_fixture.h"

using namespace plannertest;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

struct BoundSystem {
    const char* name;
    uint64_t length;
    bool precisionDouble;
    uint64_t cosineType;
    uint64_t localMemory;  // caller's localMemorySize, 0 = the device's
};

// One-kernel groups of these crashed PoCL with the default 8 MiB thread stack when they were
// added; their estimates stay above the bound, so a CPU device splits them. (65536 in double has
// since run on one kernel in a 3.0 MiB frame, its kernel's form changed.)
const BoundSystem kSystems[] = {
    {"Bluestein 21269 -> 42875, single", 21269, false, 0, 0},
    {"cosine I 32770 (Rader 331), single, 1 MiB", 32770, false, 1, kMiB},
    {"cosine IV 59049, double, 1 MiB", 59049, true, 4, kMiB},
    {"65536, double", 65536, true, 0, 0},
};

struct DeviceTypeRowCase {
    const char* name;
    uint64_t vendorId;
    uint64_t deviceType;
    uint64_t callerBound;  // groupPrivateBytes of the caller, 0 = the device's
    bool split;
};

const DeviceTypeRowCase kDevices[] = {
    {"CPU", kVendorIdIntel, CL_DEVICE_TYPE_CPU, 0, true},
    {"CPU of another vendor", kFakeVendorId, CL_DEVICE_TYPE_CPU | CL_DEVICE_TYPE_DEFAULT, 0, true},
    {"CPU, caller's larger bound", kVendorIdIntel, CL_DEVICE_TYPE_CPU, 64 * kMiB, false},
    {"Intel GPU", kVendorIdIntel, CL_DEVICE_TYPE_GPU, 0, false},
    {"AMD GPU", kVendorIdAmd, CL_DEVICE_TYPE_GPU, 0, false},
    {"unknown type", kFakeVendorId, 0, 0, false},
};

// A device like the test machine's (1 MiB of local memory, groups of 4096) of the given row.
DeviceFacts factsOf(const DeviceTypeRowCase& row, uint64_t localMemory = kMiB) {
    DeviceFacts f = fakeFacts(DeviceRow{row.name, row.vendorId, localMemory, 4096});
    f.deviceType = row.deviceType;
    return f;
}

TransformConfig configOf(const BoundSystem& s, uint64_t callerBound) {
    TransformConfig c = config1d(s.length);
    c.precisionDouble = s.precisionDouble;
    c.cosineTransformType = s.cosineType;
    c.localMemorySize = s.localMemory;
    c.groupPrivateBytes = callerBound;
    return c;
}

uint64_t groupPrivateBytes(const KernelGenState& st) {
    uint64_t items = (uint64_t)st.groupSize[0].intValue * (uint64_t)st.groupSize[1].intValue;
    bool inversePass = st.bluesteinConvolutionHere || st.convolutionHere;
    return items * itemPrivateBytes(st, (uint64_t)st.complexSize, inversePass);
}

TEST(GroupPrivateBound, SplitsOnCpuDevicesOnly) {
    for (const BoundSystem& s : kSystems) {
        for (const DeviceTypeRowCase& row : kDevices) {
            std::string what = std::string(s.name) + " on " + row.name;
            PlannedApp app(configOf(s, row.callerBound), factsOf(row));
            ASSERT_EQ(app.result, kResultSuccess) << what;
            ASSERT_EQ(app.planAndSetUp(0), kResultSuccess) << what;
            ASSERT_EQ(app.planAndSetUp(1), kResultSuccess) << what;
            const uint64_t bound = app.cfg().groupPrivateBytes;
            for (DirectionPlan* plan : app.plans) {
                EXPECT_EQ(plan->uploadCount[0] > 1, row.split) << what;
                // Both directions plan the same split.
                EXPECT_EQ(plan->uploadCount[0], app.plans[0]->uploadCount[0]) << what;
                EXPECT_EQ(plan->axisSizes[0][0], app.plans[0]->axisSizes[0][0]) << what;
                if (bound == 0) continue;
                for (uint64_t u = 0; u < plan->uploadCount[0]; u++)
                    EXPECT_LE(groupPrivateBytes(plan->uploads[0][u].state), bound) << what << ", kernel " << u;
            }
        }
    }
}

// Short transforms fill a group up to the local memory: type I at 32770 in double splits into
// kernels of 198 and 331 points, and the first would take 85 transforms of 33 items. On a CPU
// device the bound takes transforms out of such groups instead.
TEST(GroupPrivateBound, TakesTransformsOutOfFullGroups) {
    const BoundSystem s = {"cosine I 32770, double, 1 MiB", 32770, true, 1, kMiB};
    for (const DeviceTypeRowCase& row : kDevices) {
        PlannedApp app(configOf(s, row.callerBound), factsOf(row));
        ASSERT_EQ(app.result, kResultSuccess) << row.name;
        ASSERT_EQ(app.planAndSetUp(1), kResultSuccess) << row.name;
        const DirectionPlan* plan = app.plans[1];
        ASSERT_EQ(plan->uploadCount[0], 2u) << row.name;
        const uint64_t bound = app.cfg().groupPrivateBytes;
        if (bound == 0) continue;
        for (uint64_t u = 0; u < 2; u++)
            EXPECT_LE(groupPrivateBytes(plan->uploads[0][u].state), bound) << row.name << ", kernel " << u;
    }
}

// Two-kernel axes whose first kernel took fewer transforms for the bound and then rounded them up
// to a power of two, capped at the axis's sequences: the whole axis in one group, above the bound,
// and creation stopped with 9. Most have a Rader stage in one of the kernels; 20580 = 140 x 147
// has none.
struct SplitAxisSystem {
    uint64_t length;
    bool precisionDouble;
    uint64_t localMemory;
};

const SplitAxisSystem kSplitAxes[] = {
    {15428, true, kMiB},        // 116 x 133, Rader 29 and 19
    {22172, true, kMiB / 2},    // 92 x 241
    {15522, true, kMiB},        // 78 x 199
    {20580, true, kMiB},        // 140 x 147
    {31408, false, kMiB},       // 208 x 151
    {40300, false, kMiB},       // 260 x 155
};

TEST(GroupPrivateBound, HoldsForShapedGroupsOfSplitAxes) {
    const DeviceTypeRowCase& cpu = kDevices[0];
    for (const SplitAxisSystem& s : kSplitAxes) {
        std::string what = std::to_string(s.length) + (s.precisionDouble ? " double" : " single");
        PlannedApp app(configOf({what.c_str(), s.length, s.precisionDouble, 0, s.localMemory}, 3 * kMiB), factsOf(cpu));
        ASSERT_EQ(app.result, kResultSuccess) << what;
        const uint64_t bound = app.cfg().groupPrivateBytes;
        for (int which = 0; which < 2; which++) {
            ASSERT_EQ(app.planAndSetUp(which), kResultSuccess) << what;
            const DirectionPlan* plan = app.plans[which];
            ASSERT_EQ(plan->uploadCount[0], 2u) << what;
            for (uint64_t u = 0; u < 2; u++)
                EXPECT_LE(groupPrivateBytes(plan->uploads[0][u].state), bound) << what << ", kernel " << u;
        }
    }
}

// One-kernel axes whose estimate (the usual kernel's items along a transform) is above the bound
// but whose kernel a CPU device runs in vector lanes, in a group of a few items: they keep their
// one kernel. The usual stages, and lanes that do not fit the local memory, still split.
struct ShapedGroupCase {
    const char* name;
    TransformConfig config;
    uint64_t localMemory;  // the device's
    uint64_t callerBound;  // 0 = the device's
    int64_t lanes;         // laneVectorWidth, 0 = the device row's
    bool oneKernel;
};

TransformConfig withPrecision(TransformConfig c, bool precisionDouble) {
    c.precisionDouble = precisionDouble;
    return c;
}

std::vector<ShapedGroupCase> shapedGroupCases() {
    return {
        {"32768 double, 1 MiB", withPrecision(config1d(32768), true), kMiB, 0, 0, true},
        {"32768 double, 2 MiB", withPrecision(config1d(32768), true), 2 * kMiB, 0, 0, true},
        {"32768 x 3 double, 2 MiB", withPrecision(config2d(32768, 3), true), 2 * kMiB, 0, 0, true},
        {"16384 single, 256 KiB bound", config1d(16384), kMiB, kMiB / 4, 0, true},
        {"1024 double, 16 KiB bound", withPrecision(config1d(1024), true), kMiB, kMiB / 64, 0, true},
        {"32768 double, 2 MiB, usual stages", withPrecision(config1d(32768), true), 2 * kMiB, 0, -1, false},
        {"65536 double, lanes above 1 MiB", withPrecision(config1d(65536), true), kMiB, 0, 0, false},
    };
}

TEST(GroupPrivateBound, OneKernelStaysWhereItsShapedGroupFits) {
    for (const ShapedGroupCase& k : shapedGroupCases()) {
        TransformConfig c = k.config;
        c.groupPrivateBytes = k.callerBound;
        c.laneVectorWidth = k.lanes;
        c.batchCount = 5;
        PlannedApp app(c, factsOf(kDevices[0], k.localMemory));
        ASSERT_EQ(app.result, kResultSuccess) << k.name;
        ASSERT_EQ(app.planAndSetUp(0), kResultSuccess) << k.name;
        ASSERT_EQ(app.planAndSetUp(1), kResultSuccess) << k.name;
        const uint64_t bound = app.cfg().groupPrivateBytes;
        for (DirectionPlan* plan : app.plans) {
            EXPECT_EQ(plan->uploadCount[0] == 1, k.oneKernel) << k.name;
            for (uint64_t u = 0; u < plan->uploadCount[0]; u++) {
                const KernelGenState& st = plan->uploads[0][u].state;
                EXPECT_FALSE(kernelGroupTooLarge(app.cfg(), st)) << k.name << ", kernel " << u;
                EXPECT_LE(groupPrivateBytes(st), bound) << k.name << ", kernel " << u;
            }
            if (!k.oneKernel) continue;
            const KernelGenState& st = plan->uploads[0][0].state;
            EXPECT_GT(st.laneVectors, 0) << k.name;
            // The estimate alone would have split the axis.
            uint64_t length = plan->uploadLength[0][0];
            EXPECT_GT(transformPrivateBytes(st, length, (uint64_t)st.complexSize, false), bound) << k.name;
        }
        for (uint64_t a = 1; a < c.dimensionCount; a++)
            EXPECT_EQ(app.plans[0]->uploadCount[a], app.plans[1]->uploadCount[a]) << k.name;
    }
}

// Devices without a bound plan these axes as before: one kernel wherever the local memory holds
// the sequence, none in vector lanes.
TEST(GroupPrivateBound, ShapedGroupsLeaveOtherDevicesAlone) {
    for (const DeviceTypeRowCase& row : kDevices) {
        if (row.deviceType & CL_DEVICE_TYPE_CPU) continue;
        TransformConfig c = withPrecision(config1d(32768), true);
        c.batchCount = 5;
        PlannedApp app(c, factsOf(row, 2 * kMiB));
        ASSERT_EQ(app.result, kResultSuccess) << row.name;
        ASSERT_EQ(app.planAndSetUp(0), kResultSuccess) << row.name;
        EXPECT_EQ(app.cfg().groupPrivateBytes, 0u) << row.name;
        EXPECT_EQ(app.plans[0]->uploadCount[0], 1u) << row.name;
        EXPECT_EQ(app.plans[0]->uploads[0][0].state.laneVectors, 0) << row.name;
    }
}

}  // namespace
