// The configuration step: every validation in its order, the vendor rows,
// the defaults, omitted axes, strides and the 32-bit indexing decision.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/fake_device.h"
#include "config/config_constants.h"

using namespace spekt::internal;

namespace {

// The bytes of the minimal configuration's data: 1024 single complex elements.
uint64_t kMinimalBytes[] = {1024 * 8};
// Two valid sizes, so a row that uses them with a count of two can fail on the count alone.
uint64_t kTwoSizes[] = {1024, 1024};
uint64_t kZeroSecond[] = {1024, 0};
uint64_t kZeroSize[] = {0};
// A caller's padding table is two parallel arrays; row i pairs threshold i with padded length i,
// here 17 with 64 and 100 with 256.
uint64_t kPaddingThresholds[] = {17, 100};
uint64_t kPaddedLengths[] = {64, 256};
cl_mem kNoMem = nullptr;
// The first byte is 1 and the other 63 are zero: readable memory that must not pass as an image.
const unsigned char kSomeBytes[64] = {1};

// A row edits a fresh valid configuration, so change holds just what departs from it, and expected
// is the code of the first check that the edit trips.
struct ValidationCase {
    const char* name;
    std::function<void(TransformConfig&)> change;
    ResultCode expected;
};

// Rows in the order the configuration checks them. Several rows break two
// rules at once: the earlier check must win.
const ValidationCase kValidationCases[] = {
    {"valid minimal", [](TransformConfig&) {}, kResultSuccess},
    {"caller padding rows without tables (before the device check)",
     [](TransformConfig& c) {
         // Thresholds are given but the lengths are not, and half a table counts as none. The null
         // device would fail too, which pins the padding check ahead of it.
         c.callerPaddingRows = 2;
         c.paddingThresholds = kPaddingThresholds;
         c.deviceRef = nullptr;
     },
     kResultNoPaddingTable},
    {"caller padding table complete",
     [](TransformConfig& c) {
         c.callerPaddingRows = 2;
         c.paddingThresholds = kPaddingThresholds;
         c.paddedLengths = kPaddedLengths;
     },
     kResultSuccess},
    {"no device (before the shape checks)",
     [](TransformConfig& c) {
         // Zero dimensions would be refused later; the expected code shows that the device handle
         // is looked at first.
         c.deviceRef = nullptr;
         c.dimensionCount = 0;
     },
     kResultNoDevice},
    {"no context",
     [](TransformConfig& c) {
         c.contextRef = nullptr;
         c.dimensionCount = 0;
     },
     kResultNoContext},
    {"no dimensions (before the length check)",
     [](TransformConfig& c) {
         c.dimensionCount = 0;
         c.axisLength[0] = 0;
     },
     kResultNoDimensions},
    {"five dimensions", [](TransformConfig& c) { c.dimensionCount = 5; }, kResultTooManyDimensions},
    {"no first length", [](TransformConfig& c) { c.axisLength[0] = 0; }, kResultNoAxisLength},
    // The count decides before any entry is read: the library cannot know
    // how many entries the caller's array really holds.
    {"zero buffer size among two (count check before the sizes are read)",
     [](TransformConfig& c) {
         // The second entry is zero, so a check that walked the sizes before testing the count
         // would report a zero size instead.
         c.bufferCount = 2;
         c.bufferSizes = kZeroSecond;
     },
     kResultMultipleBuffers},
    {"zero buffer size", [](TransformConfig& c) { c.bufferSizes = kZeroSize; }, kResultZeroBufferSize},
    {"two main buffers",
     [](TransformConfig& c) {
         c.bufferCount = 2;
         c.bufferSizes = kTwoSizes;
     },
     kResultMultipleBuffers},
    {"two main buffers without sizes",
     [](TransformConfig& c) {
         // A null size array together with a count of two must still end in the count error, which
         // also shows that the array is not dereferenced on the way.
         c.bufferCount = 2;
         c.bufferSizes = nullptr;
     },
     kResultMultipleBuffers},
    {"zero temporary size (before the input check)",
     [](TransformConfig& c) {
         // callerTempBuffer switches the temporary checks on. The input size is zero as well, so
         // the result tells which of the two is checked first.
         c.callerTempBuffer = 1;
         c.tempBufferSizes = kZeroSize;
         c.separateInputBuffer = 1;
         c.inputBufferSizes = kZeroSize;
     },
     kResultZeroTempBufferSize},
    {"two temporary buffers",
     [](TransformConfig& c) {
         c.callerTempBuffer = 1;
         c.tempBufferCount = 2;
         c.tempBufferSizes = kTwoSizes;
     },
     kResultMultipleBuffers},
    {"temporary count ignored without a caller buffer", [](TransformConfig& c) { c.tempBufferCount = 2; },
     kResultSuccess},
    {"zero input size (before the output check)",
     [](TransformConfig& c) {
         // Input and output are both wrong here; the input code must come out because that buffer
         // is checked first.
         c.separateInputBuffer = 1;
         c.inputBufferSizes = kZeroSize;
         c.separateOutputBuffer = 1;
         c.outputBufferSizes = kZeroSize;
     },
     kResultZeroInputBufferSize},
    {"two input buffers",
     [](TransformConfig& c) {
         c.separateInputBuffer = 1;
         // The row sets no input sizes: the count by itself is enough for the refusal.
         c.inputBufferCount = 2;
     },
     kResultMultipleBuffers},
    {"zero output size",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         c.outputBufferSizes = kZeroSize;
     },
     kResultZeroOutputBufferSize},
    {"two output buffers",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         c.outputBufferCount = 2;
     },
     kResultMultipleBuffers},
    {"zero kernel size",
     [](TransformConfig& c) {
         // The kernel buffer is checked when convolution is on; a later row passes the same zero
         // size with convolution off and expects success.
         c.convolution = 1;
         c.kernelBufferSizes = kZeroSize;
     },
     kResultZeroKernelBufferSize},
    {"two kernel buffers",
     [](TransformConfig& c) {
         c.convolution = 1;
         c.kernelBufferCount = 2;
     },
     kResultMultipleBuffers},
    {"kernel sizes ignored without convolution", [](TransformConfig& c) { c.kernelBufferSizes = kZeroSize; },
     kResultSuccess},
    {"coalescing below a single complex element", [](TransformConfig& c) { c.coalescingBytes = 4; },
     kResultCoalescingTooSmall},
    {"coalescing of one single complex element", [](TransformConfig& c) { c.coalescingBytes = 8; },
     kResultSuccess},
    {"coalescing below a double complex element",
     [](TransformConfig& c) {
         // A double complex element takes 2 * 8 = 16 bytes, so the 8 bytes accepted for single
         // precision in the row above are now too few.
         c.precisionDouble = 1;
         c.coalescingBytes = 8;
     },
     kResultCoalescingTooSmall},
    {"coalescing below a double-double complex element",
     [](TransformConfig& c) {
         // A double-double complex element takes 2 * 16 = 32 bytes, so 16 is refused although it
         // would hold a plain double one.
         c.precisionDoubleDoubleCompute = 1;
         c.coalescingBytes = 16;
     },
     kResultCoalescingTooSmall},
    {"every axis omitted (before the image checks)",
     [](TransformConfig& c) {
         // Omitting both axes leaves nothing to do. The row also asks for save and load without
         // image data, two later errors that must not be reported in its place.
         c.dimensionCount = 2;
         c.axisLength[1] = 8;
         c.bufferSizes = nullptr;
         c.omitAxis[0] = 1;
         c.omitAxis[1] = 1;
         c.saveImage = 1;
         c.loadImage = 1;
     },
     kResultNothingToTransform},
    {"save and load", [](TransformConfig& c) {
         c.saveImage = 1;
         c.loadImage = 1;
         // Data is supplied so that the missing-data rule is kept and the clash of save and load
         // is what fails.
         c.imageData = kSomeBytes;
     },
     kResultSaveAndLoadImage},
    {"load without data", [](TransformConfig& c) { c.loadImage = 1; }, kResultNoImageData},
    {"load of a damaged image",
     [](TransformConfig& c) {
         c.loadImage = 1;
         c.imageData = kSomeBytes;
         // The size is the true size of the array, so a reader that honours it stays inside the 64
         // bytes while it finds the image invalid.
         c.imageSize = sizeof(kSomeBytes);
     },
     kResultImageInvalid},
};

// Runs each row on a fresh minimal configuration, so no edit leaks into the next row. Expectations
// are non-fatal, which lets one run report every row that disagrees.
TEST(Configuration, ValidationInCheckOrder) {
    DeviceFacts facts = fakeFacts(kVendorIdIntel);
    for (const ValidationCase& row : kValidationCases) {
        TransformConfig c = minimalConfig();
        // The handle behind buffer is null, yet the valid row must succeed: these checks look at
        // counts and sizes, not at the memory object.
        c.buffer = &kNoMem;
        c.bufferSizes = kMinimalBytes;
        row.change(c);
        ConfiguredApp a(c, facts);
        EXPECT_EQ(a.result, row.expected) << row.name;
        // Tests the actual result, not the expected one, so a row that fails by surprise is also
        // checked for leftovers.
        if (a.result != kResultSuccess) {
            EXPECT_TRUE(isZeroFilled(&a.app, sizeof(a.app))) << row.name << ": failed configuration left state";
        }
    }
}

TEST(Configuration, DeviceQueryFailureIs4051) {
    // A null device handle makes every device query fail without touching memory.
    TransformConfig c = minimalConfig();
    // Calls applyConfiguration directly because it takes no prepared facts and has to ask the
    // device itself.
    TransformApp app;
    // Clears the record as raw bytes, since the check at the end compares its whole size and would
    // otherwise trip over uninitialised memory.
    memset(&app, 0, sizeof(app));
    EXPECT_EQ(applyConfiguration(&app, c), kResultConfigDeviceInfoFailed);
    EXPECT_TRUE(isZeroFilled(&app, sizeof(app)));
}

// vendorId, localMemory and precision are the inputs; the fields from coalescingBytes on are the
// values expected in the finished configuration.
struct VendorCase {
    const char* name;
    uint64_t vendorId;
    uint64_t localMemory;
    int precision;  // 0 single, 1 half, 2 double, 3 double compute, 4 double-double
    // Half precision doubles the single value: 32 becomes 64 on AMD and NVIDIA, 64 becomes 128
    // elsewhere. The double kinds keep the single value.
    uint64_t coalescingBytes;
    // 1 means tables are on and -1 that they are off. Intel rows have them on in single and half
    // precision too; for the other vendors they come on with the double kinds.
    int64_t twiddleTableMode;
    int64_t twiddleTable4Step;
    // On AMD and Intel this rises as local memory shrinks: AMD has 2 at 65536 bytes and 4 at
    // 32768, Intel 1 and 2. The NVIDIA rows expect 4.
    uint64_t registerMultiplierLimit;
    uint64_t waveSize;
    // 0x80000 is 524288; plain double halves it to 0x40000 on AMD, Intel and other devices, while
    // double compute keeps the single value. NVIDIA's 0x400001 is one above 2^22.
    uint64_t twoKernelThreshold;
    // Equals the two-kernel threshold except in the double-double rows, where it is 0x80000
    // whatever the vendor.
    uint64_t threeKernelThreshold;
    // The reported size, except on NVIDIA, where 16 bytes are held back: 49152 becomes 49136.
    uint64_t localMemorySize;
    // 17 in general and 11 for double-double, where Rader's method therefore starts at a smaller
    // prime.
    uint64_t firstRaderPrime;
    // 89 on AMD and NVIDIA and 17 on Intel and other devices, but 29 for double-double on each
    // vendor that has such a row.
    uint64_t raderMultiplyBound;
    // 17 apart from AMD's double kinds, which expect 29 for double and double compute and 19 for
    // double-double.
    uint64_t raderFftLowerBound;
};

// Rows that differ in one input isolate its effect: the two AMD single rows differ in local memory
// alone, and the 0x1234 rows stand for a vendor without a row of its own.
const VendorCase kVendorCases[] = {
    {"AMD single", 0x1002, 65536, 0, 32, -1, -1, 2, 64, 0x80000, 0x80000, 65536, 17, 89, 17},
    {"AMD single small local", 0x1002, 32768, 0, 32, -1, -1, 4, 64, 0x80000, 0x80000, 32768, 17, 89, 17},
    {"AMD half", 0x1002, 65536, 1, 64, -1, -1, 2, 64, 0x80000, 0x80000, 65536, 17, 89, 17},
    {"AMD double", 0x1002, 65536, 2, 32, 1, 1, 2, 64, 0x40000, 0x40000, 65536, 17, 89, 29},
    {"AMD double compute", 0x1002, 65536, 3, 32, 1, 1, 2, 64, 0x80000, 0x80000, 65536, 17, 89, 29},
    {"AMD double-double", 0x1002, 65536, 4, 32, 1, 1, 2, 64, 0x40000, 0x80000, 65536, 11, 29, 19},
    {"NVIDIA single", 0x10DE, 49152, 0, 32, -1, -1, 4, 32, 0x400001, 0x400001, 49136, 17, 89, 17},
    {"NVIDIA half", 0x10DE, 49152, 1, 64, -1, -1, 4, 32, 0x400001, 0x400001, 49136, 17, 89, 17},
    {"NVIDIA double", 0x10DE, 49152, 2, 32, 1, 1, 4, 32, 0x400001, 0x400001, 49136, 17, 89, 17},
    {"NVIDIA double-double", 0x10DE, 49152, 4, 32, 1, 1, 4, 32, 0x400001, 0x80000, 49136, 11, 29, 17},
    {"Intel single", 0x8086, 65536, 0, 64, 1, 1, 1, 32, 0x80000, 0x80000, 65536, 17, 17, 17},
    {"Intel single small local", 0x8086, 32768, 0, 64, 1, 1, 2, 32, 0x80000, 0x80000, 32768, 17, 17, 17},
    {"Intel half", 0x8086, 65536, 1, 128, 1, 1, 1, 32, 0x80000, 0x80000, 65536, 17, 17, 17},
    {"Intel double", 0x8086, 65536, 2, 64, 1, 1, 1, 32, 0x40000, 0x40000, 65536, 17, 17, 17},
    {"other single", 0x1234, 65536, 0, 64, -1, -1, 1, 32, 0x80000, 0x80000, 65536, 17, 17, 17},
    {"other half", 0x1234, 65536, 1, 128, -1, -1, 1, 32, 0x80000, 0x80000, 65536, 17, 17, 17},
    {"other double", 0x1234, 65536, 2, 64, 1, 1, 1, 32, 0x40000, 0x40000, 65536, 17, 17, 17},
    {"other double-double", 0x1234, 65536, 4, 64, 1, 1, 1, 32, 0x40000, 0x80000, 65536, 11, 29, 17},
};

// Writes all four flags, so at most one is set whatever the configuration held before; 0 clears
// them all, which means single precision.
void setPrecision(TransformConfig& c, int precision) {
    c.precisionHalf = precision == 1;
    c.precisionDouble = precision == 2;
    c.precisionDoubleCompute = precision == 3;
    c.precisionDoubleDouble = precision == 4;
}

// Leaves every tuned setting at the minimal configuration's value, so the results show what the
// library picks from vendor, local memory and precision.
TEST(Configuration, VendorRows) {
    for (const VendorCase& row : kVendorCases) {
        TransformConfig c = minimalConfig();
        setPrecision(c, row.precision);
        ConfiguredApp a(c, fakeFacts(row.vendorId, row.localMemory));
        // Fatal on purpose: after a failed configuration the values below would be meaningless.
        ASSERT_EQ(a.result, kResultSuccess) << row.name;
        const TransformConfig& r = a.cfg();
        EXPECT_EQ(r.vendorId, row.vendorId) << row.name;
        EXPECT_EQ(r.coalescingBytes, row.coalescingBytes) << row.name;
        EXPECT_EQ(r.twiddleTableMode, row.twiddleTableMode) << row.name;
        EXPECT_EQ(r.twiddleTable4Step, row.twiddleTable4Step) << row.name;
        EXPECT_EQ(r.registerMultiplierLimit, row.registerMultiplierLimit) << row.name;
        EXPECT_EQ(r.waveSize, row.waveSize) << row.name;
        EXPECT_EQ(r.twoKernelThreshold, row.twoKernelThreshold) << row.name;
        EXPECT_EQ(r.threeKernelThreshold, row.threeKernelThreshold) << row.name;
        EXPECT_EQ(r.localMemorySize, row.localMemorySize) << row.name;
        EXPECT_EQ(r.firstRaderPrime, row.firstRaderPrime) << row.name;
        EXPECT_EQ(r.raderMultiplyBound, row.raderMultiplyBound) << row.name;
        EXPECT_EQ(r.raderFftLowerBound, row.raderFftLowerBound) << row.name;
        // These two do not depend on the row, so they are checked against constants and have no
        // column in the table.
        EXPECT_EQ(r.multiplierForNonPow2, 0u) << row.name;
        EXPECT_EQ(r.multiplierLimitMultiUpload, 1u) << row.name;
    }
}

// The device-type row over the vendor rows: a CPU device (whatever vendor id it reports) moves
// whole sequences of one work-item directly, lays out shared memory for its vectoriser and bounds a
// work-group's private values; GPUs and devices of unknown type keep the vendor plans; the caller's
// non-zero choice wins either way.
struct DeviceTypeCase {
    const char* name;
    uint64_t vendorId;
    // An OpenCL bit field, not an enumeration: one row combines the CPU and DEFAULT bits and must
    // still be treated as a CPU.
    uint64_t deviceType;
    int64_t callerChoice;  // sequence per item, affine layout and sequences in lanes
    // In bytes; 0 leaves the bound to the library.
    uint64_t callerBound;
    int64_t sequencePerItemDirect;
    int64_t affineSharedLayout;
    // Another input, although it stands among the expected values: the caller's lane width, with 0
    // for no choice.
    int64_t callerLanes;
    // 8 on a CPU and -1 on the other types when the caller names no width; a caller's 4 or 8 comes
    // back unchanged.
    int64_t laneVectorWidth;
    // 0 means no bound, which is what GPUs and unknown types get unless the caller sets one.
    uint64_t groupPrivateBytes;
};

// 3 * 1048576 = 3145728 bytes, the bound a CPU device gets by default.
constexpr uint64_t kCpuBound = uint64_t(3) << 20;

// The settings are independent. In the "caller off" row the choices and the lane width stay at -1,
// yet the private-memory bound still takes its CPU default because the caller left that one at 0.
const DeviceTypeCase kDeviceTypeCases[] = {
    {"Intel CPU", 0x8086, CL_DEVICE_TYPE_CPU, 0, 0, 1, 1, 0, 8, kCpuBound},
    {"other CPU", 0x1234, CL_DEVICE_TYPE_CPU | CL_DEVICE_TYPE_DEFAULT, 0, 0, 1, 1, 0, 8, kCpuBound},
    {"Intel GPU", 0x8086, CL_DEVICE_TYPE_GPU, 0, 0, -1, -1, 0, -1, 0},
    {"AMD GPU", 0x1002, CL_DEVICE_TYPE_GPU, 0, 0, -1, -1, 0, -1, 0},
    {"NVIDIA GPU", 0x10DE, CL_DEVICE_TYPE_GPU, 0, 0, -1, -1, 0, -1, 0},
    {"unknown type", 0x10DE, 0, 0, 0, -1, -1, 0, -1, 0},
    {"CPU, caller off", 0x8086, CL_DEVICE_TYPE_CPU, -1, 0, -1, -1, -1, -1, kCpuBound},
    {"CPU, caller's lanes", 0x8086, CL_DEVICE_TYPE_CPU, 0, 0, 1, 1, 4, 4, kCpuBound},
    {"GPU, caller on", 0x1002, CL_DEVICE_TYPE_GPU, 1, 0, 1, 1, 8, 8, 0},
    {"CPU, caller's bound", 0x8086, CL_DEVICE_TYPE_CPU, 0, 1 << 30, 1, 1, 0, 8, 1 << 30},
    {"GPU, caller's bound", 0x10DE, CL_DEVICE_TYPE_GPU, 0, 1 << 20, -1, -1, 0, -1, 1 << 20},
};

TEST(Configuration, DeviceTypeRows) {
    for (const DeviceTypeCase& row : kDeviceTypeCases) {
        TransformConfig c = minimalConfig();
        // One column drives three settings, since the caller's choice has to be respected in the
        // same way by each of them.
        c.sequencePerItemDirect = row.callerChoice;
        c.affineSharedLayout = row.callerChoice;
        c.sequenceInLanes = row.callerChoice;
        c.laneVectorWidth = row.callerLanes;
        c.groupPrivateBytes = row.callerBound;
        DeviceFacts f = fakeFacts(row.vendorId);
        // Overrides the type after fakeFacts has filled in the vendor, which allows pairs such as
        // Intel's id on both a CPU and a GPU.
        f.deviceType = row.deviceType;
        ConfiguredApp a(c, f);
        ASSERT_EQ(a.result, kResultSuccess) << row.name;
        EXPECT_EQ(a.cfg().sequencePerItemDirect, row.sequencePerItemDirect) << row.name;
        EXPECT_EQ(a.cfg().affineSharedLayout, row.affineSharedLayout) << row.name;
        // Sequences in lanes follow the same choices as the sequence per item.
        EXPECT_EQ(a.cfg().sequenceInLanes, row.sequencePerItemDirect) << row.name;
        EXPECT_EQ(a.cfg().laneVectorWidth, row.laneVectorWidth) << row.name;
        EXPECT_EQ(a.cfg().groupPrivateBytes, row.groupPrivateBytes) << row.name;
        // The vendor row is applied as it is.
        EXPECT_EQ(a.cfg().vendorId, row.vendorId) << row.name;
    }
}

// The first kernel of a split axis holds four neighbouring sequences per group on a CPU device;
// GPUs and devices of unknown type keep the 32 KiB rule (-1); the caller's non-zero choice wins.
TEST(Configuration, SplitFirstGroupSequencesByDeviceType) {
    struct Row {
        const char* name;
        uint64_t deviceType;
        // 0 leaves the choice to the library. -1 is a real choice, the 32 KiB rule, so on a CPU it
        // must not be replaced by 4.
        int64_t callerChoice;
        int64_t expected;
    };
    // The last two rows give the caller the opposite of the device's default, so a default that
    // overwrote the choice would show.
    const Row rows[] = {
        {"CPU", CL_DEVICE_TYPE_CPU, 0, 4},
        {"GPU", CL_DEVICE_TYPE_GPU, 0, -1},
        {"unknown type", 0, 0, -1},
        {"CPU, caller's rule", CL_DEVICE_TYPE_CPU, -1, -1},
        {"GPU, caller's count", CL_DEVICE_TYPE_GPU, 2, 2},
    };
    for (const Row& row : rows) {
        TransformConfig c = minimalConfig();
        c.splitFirstGroupSequences = row.callerChoice;
        // The vendor stays the same in all rows, so a difference in the result can come from the
        // device type or the caller alone.
        DeviceFacts f = fakeFacts(kVendorIdIntel);
        f.deviceType = row.deviceType;
        ConfiguredApp a(c, f);
        ASSERT_EQ(a.result, kResultSuccess) << row.name;
        EXPECT_EQ(a.cfg().splitFirstGroupSequences, row.expected) << row.name;
    }
}

// Pins the values that fill settings left unset. A changed default alters the plans of callers who
// rely on it, so an edit here should be deliberate.
TEST(Configuration, PlainDefaults) {
    ConfiguredApp a(minimalConfig(), fakeFacts(kVendorIdIntel));
    ASSERT_EQ(a.result, kResultSuccess);
    const TransformConfig& r = a.cfg();
    // Axes beyond dimensionCount get length 1, not 0, so products over all four axes stay right.
    EXPECT_EQ(r.axisLength[1], 1u);
    EXPECT_EQ(r.axisLength[3], 1u);
    EXPECT_EQ(r.bufferCount, 1u);
    EXPECT_EQ(r.batchCount, 1u);
    EXPECT_EQ(r.componentCount, 1u);
    EXPECT_EQ(r.kernelCount, 1u);
    EXPECT_EQ(r.targetGroupThreads, 128u);
    EXPECT_EQ(r.sharedBankCount, 32u);
    EXPECT_EQ(r.codeBufferBytes, 4000000u);
    EXPECT_EQ(r.fragmentBufferBytes, 5000u);
    EXPECT_EQ(r.raderUpperBound, 16384u);
    EXPECT_EQ(r.raderForcesTables, 1u);
    EXPECT_EQ(r.reorderUploads, 1u);
    EXPECT_EQ(r.stridedGroupDivisor, 0);
    // All bits set is the largest 64-bit value, in effect no limit on the group count.
    EXPECT_EQ(r.maxGroupCount[0], ~uint64_t(0));
    EXPECT_EQ(r.maxGroupCount[2], ~uint64_t(0));
    EXPECT_EQ(r.maxWorkGroupSize, 1024u);
    EXPECT_EQ(r.maxWorkItemSizes[2], 64u);
    // Must be a power of two; here the local memory already is one, and the next test covers a
    // size that is not.
    EXPECT_EQ(r.localMemoryPow2, 65536u);
    // Without a caller temporary buffer the library owns a one-entry size
    // array that the planner raises.
    ASSERT_NE(r.tempBufferSizes, nullptr);
    // Reads through the pointer, hence the fatal check just before it.
    EXPECT_EQ(r.tempBufferSizes[0], 0u);
    EXPECT_EQ(r.tempBufferCount, 1u);
}

// Gives values that differ from AMD's single-precision defaults, so a default that overwrote the
// caller would be noticed: coalescing, for one, is 256 here against 32 in the vendor table.
TEST(Configuration, CallerValuesWinAndForcedSettings) {
    TransformConfig c = minimalConfig();
    c.maxWorkGroupSize = 256;
    c.coalescingBytes = 256;
    // Not a power of two on purpose: the size itself is kept, while localMemoryPow2 rounds down to
    // 32768, the largest power of two within 40000.
    c.localMemorySize = 40000;
    c.registerMultiplierLimit = 3;
    c.multiplierLimitMultiUpload = 4;  // always 1 after configuration
    c.raderMultiplyBound = 41;
    c.firstRaderPrime = 13;
    c.codeBufferBytes = 123;
    c.stridedGroupDivisor = 5;
    c.twiddleTable4Step = 1;  // a positive value switches tables on
    ConfiguredApp a(c, fakeFacts(0x1002));
    ASSERT_EQ(a.result, kResultSuccess);
    const TransformConfig& r = a.cfg();
    EXPECT_EQ(r.maxWorkGroupSize, 256u);
    EXPECT_EQ(r.coalescingBytes, 256u);
    EXPECT_EQ(r.localMemorySize, 40000u);
    EXPECT_EQ(r.localMemoryPow2, 32768u);
    EXPECT_EQ(r.registerMultiplierLimit, 3u);
    EXPECT_EQ(r.multiplierLimitMultiUpload, 1u);
    EXPECT_EQ(r.raderMultiplyBound, 41u);
    EXPECT_EQ(r.firstRaderPrime, 13u);
    EXPECT_EQ(r.codeBufferBytes, 123u);
    EXPECT_EQ(r.stridedGroupDivisor, 5);
    // AMD single precision would have -1 here; asking for the four-step table alone has switched
    // the general table mode on as well.
    EXPECT_EQ(r.twiddleTableMode, 1);
    EXPECT_EQ(r.twiddleTable4Step, 1);

    // Double-double ignores the caller's first Rader prime but not the
    // multiplication bound, and forces the tables on.
    c = minimalConfig();
    c.precisionDoubleDouble = 1;
    c.firstRaderPrime = 13;
    c.raderMultiplyBound = 41;
    // An explicit refusal of tables, which double-double overrides in both table settings below.
    c.twiddleTableMode = -1;
    ConfiguredApp dd(c, fakeFacts(0x1002));
    ASSERT_EQ(dd.result, kResultSuccess);
    // The caller's 13 is dropped for the fixed 11, whereas the bound of 41 on the next line
    // survives.
    EXPECT_EQ(dd.cfg().firstRaderPrime, 11u);
    EXPECT_EQ(dd.cfg().raderMultiplyBound, 41u);
    EXPECT_EQ(dd.cfg().twiddleTableMode, 1);
    EXPECT_EQ(dd.cfg().twiddleTable4Step, 1);
}

// Some transform kinds overrule ordinary settings, even ones the caller gave. Each block starts
// from a new minimal configuration, except that the second cosine case builds on the first.
TEST(Configuration, KindsForceTheirSettings) {
    // Cosine: local memory capped, single multiplier, strided divisor -1.
    TransformConfig c = minimalConfig();
    c.cosineTransformType = 2;
    // A caller's 4 that the cosine transform must bring down to 1.
    c.registerMultiplierLimit = 4;
    // The fake device reports 0x40000 = 262144 bytes, more than the cap, so the cap is what takes
    // effect.
    ConfiguredApp cosine(c, fakeFacts(kFakeVendorId, 0x40000));
    ASSERT_EQ(cosine.result, kResultSuccess);
    EXPECT_EQ(cosine.cfg().localMemorySize, config::kCosineLocalMemoryCap);
    // 0x20000 is 131072, derived from the capped size and not from the larger one the device
    // reports.
    EXPECT_EQ(cosine.cfg().localMemoryPow2, 0x20000u);
    EXPECT_EQ(cosine.cfg().registerMultiplierLimit, 1u);
    EXPECT_EQ(cosine.cfg().stridedGroupDivisor, -1);

    // The caller's local memory size wins over the cap.
    c.localMemorySize = 0x30000;
    ConfiguredApp cosineCaller(c, fakeFacts(kFakeVendorId, 0x40000));
    // 0x30000 = 196608 lies between the power of two checked above and the device's size, and
    // comes through unchanged.
    EXPECT_EQ(cosineCaller.cfg().localMemorySize, 0x30000u);

    // Convolution: no reordering, the components replace componentCount.
    c = minimalConfig();
    c.convolution = 1;
    c.convolutionComponents = 3;
    c.kernelCount = 2;
    // A decoy: with convolution on, the 3 of convolutionComponents has to replace this 5.
    c.componentCount = 5;
    ConfiguredApp conv(c, fakeFacts(0x10DE));
    ASSERT_EQ(conv.result, kResultSuccess);
    EXPECT_EQ(conv.cfg().reorderUploads, 0u);
    EXPECT_EQ(conv.cfg().componentCount, 3u);
    EXPECT_EQ(conv.cfg().kernelCount, 2u);
    // An NVIDIA device in single precision would otherwise have 4, as its vendor row shows.
    EXPECT_EQ(conv.cfg().registerMultiplierLimit, 1u);

    // keepUploadOrder, and noEvenLengthSplit implying noTwoForOnePacking.
    c = minimalConfig();
    c.keepUploadOrder = 1;
    // noTwoForOnePacking is left alone here, so finding it set below proves that it was implied.
    c.noEvenLengthSplit = 1;
    c.realToComplex = 1;
    ConfiguredApp r2c(c, fakeFacts(0x10DE));
    ASSERT_EQ(r2c.result, kResultSuccess);
    EXPECT_EQ(r2c.cfg().reorderUploads, 0u);
    EXPECT_EQ(r2c.cfg().noTwoForOnePacking, 1u);
    EXPECT_EQ(r2c.cfg().registerMultiplierLimit, 1u);
}

// dims to omit describe the request. firstAxis and lastAxis are the expected inclusive range of
// transformed axes and are compared for successful rows alone.
struct OmitCase {
    const char* name;
    uint64_t dims;
    uint64_t lengths[4];
    int realToComplex;
    int convolution;
    // The caller's omissions. The library adds axes of length 1 by itself, apart from the
    // exceptions the rows show for convolution and for axis 0 of a real-to-complex transform.
    uint64_t omit[4];
    ResultCode expected;
    uint64_t firstAxis;
    uint64_t lastAxis;
};

// An omitted axis in the middle does not narrow the range: 64x1x64 still runs from 0 to 2.
// Real-to-complex cannot lose axis 0, and convolution can lose neither its first nor its last
// axis.
const OmitCase kOmitCases[] = {
    {"64x1x1 transforms axis 0 only", 3, {64, 1, 1, 1}, 0, 0, {0, 0, 0, 0}, kResultSuccess, 0, 0},
    // A convolution keeps the caller's choice, so nothing is omitted here.
    {"64x1x1 convolution keeps all axes", 3, {64, 1, 1, 1}, 0, 1, {0, 0, 0, 0}, kResultSuccess, 0, 2},
    {"1x64 real-to-complex keeps axis 0", 2, {1, 64, 1, 1}, 1, 0, {0, 0, 0, 0}, kResultSuccess, 0, 1},
    {"1x64 complex starts at axis 1", 2, {1, 64, 1, 1}, 0, 0, {0, 0, 0, 0}, kResultSuccess, 1, 1},
    {"64x1x64 omits the middle axis only", 3, {64, 1, 64, 1}, 0, 0, {0, 0, 0, 0}, kResultSuccess, 0, 2},
    {"caller omits the last axis", 2, {64, 64, 1, 1}, 0, 0, {0, 1, 0, 0}, kResultSuccess, 0, 0},
    {"length 1 alone", 1, {1, 1, 1, 1}, 0, 0, {0, 0, 0, 0}, kResultNothingToTransform, 0, 0},
    {"real-to-complex with axis 0 omitted", 2, {64, 64, 1, 1}, 1, 0, {1, 0, 0, 0}, kResultNothingToTransform, 0, 0},
    {"convolution with the last axis omitted", 2, {64, 64, 1, 1}, 0, 1, {0, 1, 0, 0}, kResultNothingToTransform, 0,
     0},
    {"convolution with the first axis omitted", 2, {64, 64, 1, 1}, 0, 1, {1, 0, 0, 0}, kResultNothingToTransform, 0,
     0},
};

TEST(Configuration, OmittedAxes) {
    for (const OmitCase& row : kOmitCases) {
        TransformConfig c = minimalConfig();
        c.dimensionCount = row.dims;
        // Copies all four entries, beyond dims too, so each row states its lengths in full.
        for (int k = 0; k < 4; k++) {
            c.axisLength[k] = row.lengths[k];
            c.omitAxis[k] = row.omit[k];
        }
        c.realToComplex = row.realToComplex;
        c.convolution = row.convolution;
        ConfiguredApp a(c, fakeFacts(kFakeVendorId));
        ASSERT_EQ(a.result, row.expected) << row.name;
        // A failed configuration leaves the record cleared, so there is no axis range to compare.
        if (row.expected != kResultSuccess) continue;
        EXPECT_EQ(a.app.firstAxis, row.firstAxis) << row.name;
        EXPECT_EQ(a.app.lastAxis, row.lastAxis) << row.name;
    }
}

// Strides are running products: entry 0 is the row length and entry k is entry k - 1 times the
// length of axis k.
TEST(Configuration, StrideDefaults) {
    TransformConfig c = minimalConfig();
    c.dimensionCount = 3;
    c.axisLength[0] = 64;
    c.axisLength[1] = 8;
    c.axisLength[2] = 4;
    c.realToComplex = 1;
    ConfiguredApp r2c(c, fakeFacts(kFakeVendorId));
    ASSERT_EQ(r2c.result, kResultSuccess);
    // In complex elements: 64 reals become 64 / 2 + 1 = 33, then 33 * 8 = 264 and 264 * 4 = 1056;
    // the absent fourth axis has length 1 and repeats 1056.
    const uint64_t buffer[4] = {33, 264, 1056, 1056};
    // The same layout counted in reals, twice the figures above: a row of 64 is padded to 66 so
    // that the 33 complex results fit in place.
    const uint64_t inout[4] = {66, 528, 2112, 2112};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(r2c.cfg().bufferStride[k], buffer[k]) << k;
        EXPECT_EQ(r2c.cfg().inputBufferStride[k], inout[k]) << k;
        EXPECT_EQ(r2c.cfg().outputBufferStride[k], inout[k]) << k;
    }

    // A separate input keeps its plain real layout; a caller stride carries
    // into the next axes.
    c.separateInputBuffer = 1;
    // Replaces the computed 264 for axis 1; c still holds the 64x8x4 real-to-complex shape from
    // above.
    c.bufferStride[1] = 40;
    ConfiguredApp split(c, fakeFacts(kFakeVendorId));
    ASSERT_EQ(split.result, kResultSuccess);
    // With its own buffer the input needs no room for the result, so rows stay at 64 reals and the
    // next stride is 64 * 8 = 512.
    EXPECT_EQ(split.cfg().inputBufferStride[0], 64u);
    EXPECT_EQ(split.cfg().inputBufferStride[1], 512u);
    // The output was not separated and keeps the padded row of 66.
    EXPECT_EQ(split.cfg().outputBufferStride[0], 66u);
    EXPECT_EQ(split.cfg().bufferStride[1], 40u);
    // Built on the caller's stride: 40 * 4 = 160 instead of 1056.
    EXPECT_EQ(split.cfg().bufferStride[2], 160u);
}

struct WideCase {
    const char* name;
    std::function<void(TransformConfig&)> change;
    uint64_t expected;
};

// Divided by 4 bytes per float this is 2^32 - 1 scalars, the largest count that must stay narrow.
uint64_t kSingleJustBelow[] = {(uint64_t(1) << 34) - 4};
// 2^34 / 4 = 2^32 scalars, the first count that 32 bits cannot hold.
uint64_t kSingleAtLimit[] = {uint64_t(1) << 34};
// 2^33 / 2 bytes per half = 2^32 scalars.
uint64_t kHalfRealAtLimit[] = {uint64_t(1) << 33};

// The limit counts scalars, not bytes or complex elements. Rows sit on both sides of 2^32, so an
// off-by-one in the comparison changes a result.
const WideCase kWideCases[] = {
    {"small", [](TransformConfig&) {}, 0},
    {"caller asks", [](TransformConfig& c) { c.wideIndexing = 1; }, 1},
    {"single buffer one element below 2^32 scalars", [](TransformConfig& c) { c.bufferSizes = kSingleJustBelow; }, 0},
    {"single buffer of 2^32 scalars", [](TransformConfig& c) { c.bufferSizes = kSingleAtLimit; }, 1},
    // 2^33 bytes of half-precision reals are 2^32 scalars, below the old
    // 2^34-byte rule.
    {"half real buffer of 2^32 scalars",
     [](TransformConfig& c) {
         c.precisionHalf = 1;
         c.realToComplex = 1;
         c.bufferSizes = kHalfRealAtLimit;
     },
     1},
    {"separate output buffer counts",
     [](TransformConfig& c) {
         c.separateOutputBuffer = 1;
         // The other buffers stay small; one large buffer of any role is enough to need wide
         // indices.
         c.outputBufferSizes = kSingleAtLimit;
     },
     1},
    {"estimate includes the batch",
     [](TransformConfig& c) {
         // 2^20 * 2^11 = 2^31 complex elements, or 2^32 scalars: exactly at the limit, and reached
         // through the batch alone.
         c.axisLength[0] = 1 << 20;
         c.batchCount = 1 << 11;
     },
     1},
    {"estimate just below with the batch",
     [](TransformConfig& c) {
         c.axisLength[0] = 1 << 20;
         // 2047 batches give 2047 * 2^21 = 4292870144 scalars, just under 4294967296.
         c.batchCount = (1 << 11) - 1;
     },
     0},
    {"estimate includes axis 3",
     [](TransformConfig& c) {
         c.dimensionCount = 4;
         c.axisLength[0] = 1024;
         c.axisLength[1] = 1024;
         c.axisLength[2] = 1024;
         // 2^30 * 2 = 2^31 complex elements, hence 2^32 scalars. Without axis 3 the count would be
         // half that, as the next row shows.
         c.axisLength[3] = 2;
     },
     1},
    {"three axes alone stay narrow",
     [](TransformConfig& c) {
         // 2^30 complex elements are 2^31 scalars, half the limit.
         c.dimensionCount = 3;
         c.axisLength[0] = 1024;
         c.axisLength[1] = 1024;
         c.axisLength[2] = 1024;
     },
     0},
};

TEST(Configuration, WideIndexingDecision) {
    for (const WideCase& row : kWideCases) {
        TransformConfig c = minimalConfig();
        row.change(c);
        ConfiguredApp a(c, fakeFacts(kFakeVendorId));
        ASSERT_EQ(a.result, kResultSuccess) << row.name;
        EXPECT_EQ(a.cfg().wideIndexing, row.expected) << row.name;
    }
}

// The configuration step knows the requested length but not the padded one, so refineWideIndexing
// looks again once a plan holds real sizes. The test feeds it hand-made plans.
TEST(Configuration, WideIndexingSeesBluesteinPadding) {
    TransformConfig c = minimalConfig();
    c.axisLength[0] = uint64_t(1) << 30;  // 2^31 scalars: narrow before planning
    ConfiguredApp a(c, fakeFacts(kFakeVendorId));
    ASSERT_EQ(a.result, kResultSuccess);
    ASSERT_EQ(a.cfg().wideIndexing, 0u);
    // calloc leaves the rest of the plan zero, so the sizes written below are all that it
    // describes.
    DirectionPlan* plan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    // Set to 1 because the sizes are multiplied together and a zero would wipe out the product.
    for (int k = 0; k < 4; k++) plan->axisSizes[0][k] = 1;
    // One more than the requested length gives 2^31 + 2 scalars: larger than before, but still
    // narrow.
    plan->axisSizes[0][0] = (uint64_t(1) << 30) + 1;
    refineWideIndexing(&a.app, plan);
    EXPECT_EQ(a.cfg().wideIndexing, 0u);
    // 2^31 complex elements are 2^32 scalars, so this length crosses the limit although the
    // requested one did not.
    plan->axisSizes[0][0] = uint64_t(1) << 31;  // padded length
    refineWideIndexing(&a.app, plan);
    EXPECT_EQ(a.cfg().wideIndexing, 1u);
    // The test allocated the plan and releases it; refineWideIndexing must not keep or free it.
    free(plan);

    // The planned temporary buffer alone (single complex, 8 bytes each).
    ConfiguredApp b(c, fakeFacts(kFakeVendorId));
    DirectionPlan* empty = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    // Writes into the one-entry size array the library owns when the caller brings no temporary
    // buffer. 2^34 / 8 = 2^31 complex elements, again 2^32 scalars.
    b.app.configuration.tempBufferSizes[0] = uint64_t(1) << 34;
    refineWideIndexing(&b.app, empty);
    EXPECT_EQ(b.cfg().wideIndexing, 1u);
    free(empty);
}

// Checks a table by its row count, second length and last threshold; the first row and the final
// length of 8192 are the same for all tables and stand in the test body.
struct PaddingCase {
    const char* name;
    uint64_t vendorId;
    int precision;
    uint64_t rows;
    uint64_t secondLength;
    uint64_t lastThreshold;
};

// Looks at the ends of each built-in table and then at rules between its rows, which catches a
// mistyped entry without repeating the whole table here.
TEST(Configuration, BuiltInPaddingTables) {
    const PaddingCase cases[] = {
        {"NVIDIA double", 0x10DE, 2, 49, 40, 3282},
        {"NVIDIA double compute", 0x10DE, 3, 49, 40, 3282},
        {"NVIDIA single", 0x10DE, 0, 45, 40, 3282},
        {"other double", 0x1002, 4, 54, 40, 3439},
        {"other single", 0x8086, 0, 29, 42, 3282},
        {"other half", 0x1234, 1, 29, 42, 3282},
    };
    for (const PaddingCase& row : cases) {
        TransformConfig c = minimalConfig();
        setPrecision(c, row.precision);
        ConfiguredApp a(c, fakeFacts(row.vendorId));
        ASSERT_EQ(a.result, kResultSuccess) << row.name;
        const TransformConfig& r = a.cfg();
        // Fatal, because the row count is used as an index below and a wrong one could read past
        // the arrays.
        ASSERT_EQ(r.paddingTableRows, row.rows) << row.name;
        EXPECT_EQ(r.paddingTableThresholds[0], 17u) << row.name;
        EXPECT_EQ(r.paddingTableLengths[0], 36u) << row.name;
        EXPECT_EQ(r.paddingTableLengths[1], row.secondLength) << row.name;
        EXPECT_EQ(r.paddingTableThresholds[row.rows - 1], row.lastThreshold) << row.name;
        EXPECT_EQ(r.paddingTableLengths[row.rows - 1], 8192u) << row.name;
        // Starts at 1 so that each row has a predecessor to compare with.
        for (uint64_t i = 1; i < row.rows; i++) {
            // Thresholds rise strictly: two equal ones would leave a row that could not be told
            // from its neighbour.
            EXPECT_LT(r.paddingTableThresholds[i - 1], r.paddingTableThresholds[i]) << row.name << " row " << i;
            // Equal neighbours are allowed, since one padded length may serve two thresholds.
            EXPECT_LE(r.paddingTableLengths[i - 1], r.paddingTableLengths[i]) << row.name << " row " << i;
            // Bluestein's convolution for length n needs at least 2n - 1 points to avoid wrapping
            // around. For the first row that is 2 * 17 - 1 = 33, and the table gives 36.
            EXPECT_GE(r.paddingTableLengths[i - 1], 2 * r.paddingTableThresholds[i - 1] - 1)
                << row.name << " row " << i - 1;
        }
    }
    // The NVIDIA double table keeps 4900 twice.
    TransformConfig c = minimalConfig();
    c.precisionDouble = 1;
    ConfiguredApp nv(c, fakeFacts(0x10DE));
    int count4900 = 0;
    // Each comparison adds 0 or 1, so the sum is the number of rows with that length; merging the
    // two rows as duplicates would make it 1.
    for (uint64_t i = 0; i < nv.cfg().paddingTableRows; i++) count4900 += nv.cfg().paddingTableLengths[i] == 4900;
    EXPECT_EQ(count4900, 2);

    // A caller's table replaces the built-in one and is never freed by the library.
    c = minimalConfig();
    c.callerPaddingRows = 2;
    c.paddingThresholds = kPaddingThresholds;
    c.paddedLengths = kPaddedLengths;
    ConfiguredApp own(c, fakeFacts(0x10DE));
    // No built-in rows are loaded beside the caller's table, even on NVIDIA, which has one for
    // this precision.
    EXPECT_EQ(own.cfg().paddingTableRows, 0u);
    // Compares addresses, not contents: the configuration refers to the caller's own array, which
    // must therefore outlive it. This one is static, so freeing it would be an error.
    EXPECT_EQ(own.cfg().paddingThresholds, kPaddingThresholds);
}

}  // namespace
