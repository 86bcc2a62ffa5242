// Per-kernel setup without a device: type codes, memory types, strides,
// work-group sizes, slots, flags and folding of a planned configuration.
#include <gtest/gtest.h>

#include <vector>

#include "core/launch_shape.h"
#include "kernels/register_direct.h"
#include "planner/planner_fixture.h"

using namespace spekt::internal;

namespace {

using namespace plannertest;

// Plans and sets up both plans (inverse first, as the initialisation does).
struct SetUpApp : PlannedApp {
    ResultCode inverseResult, forwardResult;
    SetUpApp(const TransformConfig& c, const DeviceRow& device) : PlannedApp(c, device) {
        inverseResult = planAndSetUp(0);
        forwardResult = result == 0 ? planAndSetUp(1) : result;
    }
    SetUpApp(const TransformConfig& c, const DeviceFacts& facts) : PlannedApp(c, facts) {
        inverseResult = planAndSetUp(0);
        forwardResult = result == 0 ? planAndSetUp(1) : result;
    }
    int type(int inverseFlag, uint64_t axis, uint64_t upload) { return types[inverseFlag ? 0 : 1][axis][upload]; }
    const KernelGenState& st(int inverseFlag, uint64_t axis, uint64_t upload) {
        return plans[inverseFlag ? 0 : 1]->uploads[axis][upload].state;
    }
    const AxisUpload& up(int inverseFlag, uint64_t axis, uint64_t upload) {
        return plans[inverseFlag ? 0 : 1]->uploads[axis][upload];
    }
};

std::vector<int64_t> strides(const CodeValue* s) {
    std::vector<int64_t> v;
    for (int i = 0; i < 6; i++) v.push_back(s[i].intValue);
    return v;
}

struct TypeCase {
    const char* what;
    TransformConfig config;
    uint64_t axis, upload;
    int forwardType, inverseType;
};

TransformConfig withCosine(TransformConfig c, uint64_t type) {
    c.cosineTransformType = type;
    return c;
}
TransformConfig withReal(TransformConfig c, bool noSplit = false) {
    c.realToComplex = 1;
    c.noEvenLengthSplit = noSplit;
    return c;
}

TEST(KernelSetup, TypeCodes) {
    const std::vector<TypeCase> cases = {
        {"complex axis 0", config2d(64, 64), 0, 0, 0, 0},
        {"complex axis 1", config2d(64, 64), 1, 0, 1, 1},
        {"complex second upload of axis 0", config1d(8192), 0, 1, 2, 2},
        {"real in the kernel", withReal(config1d(64)), 0, 0, 500, 600},
        {"real, multi-kernel style", withReal(config1d(64), true), 0, 0, 700, 800},
        {"real, two kernels", withReal(config1d(16384), true), 0, 1, 702, 802},
        {"cosine I", withCosine(config1d(33), 1), 0, 0, 1100, 1100},
        {"cosine II", withCosine(config1d(64), 2), 0, 0, 1200, 1300},
        {"cosine III", withCosine(config1d(64), 3), 0, 0, 1300, 1200},
        {"cosine II on two kernels", withCosine(config1d(8192), 2), 0, 0, 1210, 1310},
        {"cosine II, second kernel", withCosine(config1d(8192), 2), 0, 1, 1212, 1312},
        {"cosine IV even", withCosine(config1d(128), 4), 0, 0, 1400, 1400},
        {"cosine IV odd", withCosine(config1d(63), 4), 0, 0, 1420, 1420},
        {"cosine IV odd, axis 1", withCosine(config2d(63, 63), 4), 1, 0, 1421, 1421},
    };
    for (const TypeCase& c : cases) {
        SetUpApp s(c.config, vendorRow("other"));
        ASSERT_EQ(s.inverseResult, 0u) << c.what;
        ASSERT_EQ(s.forwardResult, 0u) << c.what;
        EXPECT_EQ(s.type(0, c.axis, c.upload), c.forwardType) << c.what;
        EXPECT_EQ(s.type(1, c.axis, c.upload), c.inverseType) << c.what;
    }
}

TEST(KernelSetup, RealDataOnlyAtTheEndsOfARealAxis) {
    // forward: the first kernel dispatched (the last upload) reads reals;
    // inverse: the last kernel dispatched (upload 0) writes reals.
    SetUpApp s(withReal(config1d(16384), true), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.st(0, 0, 1).inputElementBytes, 4);
    EXPECT_EQ(s.st(0, 0, 0).inputElementBytes, 8);
    EXPECT_EQ(s.st(0, 0, 0).outputElementBytes, 8);
    EXPECT_EQ(s.st(1, 0, 0).outputElementBytes, 4);
    EXPECT_EQ(s.st(1, 0, 1).outputElementBytes, 8);
    EXPECT_EQ(s.st(1, 0, 1).inputElementBytes, 8);
}

TEST(KernelSetup, HalfPrecisionElementSizes) {
    TransformConfig c = withReal(config1d(64));
    c.precisionHalf = 1;
    SetUpApp s(c, vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.type(0, 0, 0), 500);
    EXPECT_EQ(s.st(0, 0, 0).inputElementBytes, 2);
    EXPECT_EQ(s.st(0, 0, 0).outputElementBytes, 4);
    EXPECT_EQ(s.st(1, 0, 0).inputElementBytes, 4);
    EXPECT_EQ(s.st(1, 0, 0).outputElementBytes, 2);
}

TEST(KernelSetup, PushConstantsOfDispatchOffsets) {
    TransformConfig c = config1d(64);
    c.offsetsAtDispatch = 1;
    SetUpApp narrow(c, vendorRow("other"));
    ASSERT_EQ(narrow.forwardResult, 0u);
    EXPECT_EQ(narrow.st(0, 0, 0).useInputOffset, 1);
    EXPECT_EQ(narrow.st(0, 0, 0).useOutputOffset, 1);
    EXPECT_EQ(narrow.st(0, 0, 0).pushConstantCount, 8);
    c.wideIndexing = 1;
    SetUpApp wide(c, vendorRow("other"));
    EXPECT_EQ(wide.st(0, 0, 0).pushConstantCount, 16);
    SetUpApp none(config1d(64), vendorRow("other"));
    EXPECT_EQ(none.st(0, 0, 0).pushConstantCount, 0);
}

TEST(KernelSetup, SingleUploadBluesteinDoesEverythingInOneKernel) {
    SetUpApp s(config1d(47), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    for (int inverse = 0; inverse < 2; inverse++) {
        const KernelGenState& st = s.st(inverse, 0, 0);
        EXPECT_EQ(st.useBluestein, 1);
        EXPECT_EQ(st.bluesteinPreMultiplyHere, 1);
        EXPECT_EQ(st.bluesteinConvolutionHere, 1);
        EXPECT_EQ(st.bluesteinPostMultiplyHere, 1);
        EXPECT_EQ(st.bluesteinInverse, inverse);
        EXPECT_EQ(st.inverseStages, 0);
        EXPECT_EQ(st.zeroPadLimitInput, 1);
        EXPECT_EQ(st.zeroPadLimitOutput, 1);
        EXPECT_EQ(st.zeroPadReadLimit[0], 47);
        EXPECT_EQ(s.up(inverse, 0, 0).slotCount, 4u);  // input, output, kernel, chirp
    }
}

TEST(KernelSetup, TwoUploadBluesteinChains) {
    SetUpApp s(config1d(4099), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    const DirectionPlan& f = s.forward();
    const KernelGenState& first0 = f.uploads[0][0].state;
    const KernelGenState& first1 = f.uploads[0][1].state;
    const KernelGenState& second1 = f.secondUploads[0][1].state;
    EXPECT_EQ(first0.bluesteinConvolutionHere, 1);
    EXPECT_EQ(first0.bluesteinPreMultiplyHere, 0);
    EXPECT_EQ(first1.bluesteinPreMultiplyHere, 1);
    EXPECT_EQ(first1.bluesteinPostMultiplyHere, 0);
    EXPECT_EQ(second1.bluesteinPostMultiplyHere, 1);
    EXPECT_EQ(first1.inverseStages, 0);
    EXPECT_EQ(second1.inverseStages, 1);
    EXPECT_EQ(second1.normalizeHere, 1);
    EXPECT_EQ(first1.zeroPadLimitInput, 1);
    EXPECT_EQ(second1.zeroPadLimitOutput, 1);
    EXPECT_EQ(s.secondTypes[1][0][1], 2);
    // the first kernel dispatched reads the caller's layout, the
    // intermediate results use the packed one
    EXPECT_EQ(strides(first1.inputStride), std::vector<int64_t>({1, 4099, 4099, 0, 0, 0}));
    EXPECT_EQ(strides(first1.outputStride), std::vector<int64_t>({1, 8232, 8232, 0, 0, 0}));
    EXPECT_EQ(strides(second1.outputStride), std::vector<int64_t>({1, 4099, 4099, 0, 0, 0}));
    EXPECT_EQ(s.cfg().tempBufferRequired, 1u);
}

TEST(KernelSetup, BatchedOneDimensionalTransformIsFolded) {
    TransformConfig c = config1d(64);
    c.batchCount = 64;
    SetUpApp s(c, vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.cfg().batchCount, 1u);
    EXPECT_EQ(s.app.foldedBatch, 64u);
    EXPECT_EQ(s.inverse().axisSizes[0][1], 64u);
    EXPECT_EQ(s.forward().axisSizes[0][1], 64u);
    EXPECT_EQ(s.st(0, 0, 0).batchCount.intValue, 1);
    EXPECT_EQ(s.st(1, 0, 0).batchCount.intValue, 1);
    // a second dimension keeps its batch
    TransformConfig two = config2d(64, 2);
    two.batchCount = 64;
    SetUpApp t(two, vendorRow("other"));
    EXPECT_EQ(t.cfg().batchCount, 64u);
    EXPECT_EQ(t.app.foldedBatch, 0u);
}

TEST(KernelSetup, StridesOfEachAxis) {
    SetUpApp s(config2d(64, 64), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(strides(s.st(0, 0, 0).inputStride), std::vector<int64_t>({1, 64, 4096, 4096, 0, 0}));
    EXPECT_EQ(strides(s.st(0, 1, 0).inputStride), std::vector<int64_t>({1, 64, 4096, 4096, 0, 0}));
    // a padded caller layout between the kernels of a two-kernel axis
    TransformConfig padded = config1d(8192);
    padded.bufferStride[0] = 9000;
    SetUpApp p(padded, vendorRow("other"));
    ASSERT_EQ(p.forwardResult, 0u);
    EXPECT_EQ(strides(p.st(0, 0, 1).inputStride), std::vector<int64_t>({1, 9000, 9000, 0, 0, 0}));
    EXPECT_EQ(strides(p.st(0, 0, 1).outputStride), std::vector<int64_t>({1, 8192, 8192, 0, 0, 0}));
    EXPECT_EQ(strides(p.st(0, 0, 0).inputStride), std::vector<int64_t>({1, 8192, 8192, 0, 0, 0}));
    EXPECT_EQ(strides(p.st(0, 0, 0).outputStride), std::vector<int64_t>({1, 9000, 9000, 0, 0, 0}));
    // real data read through the complex layout counts reals
    SetUpApp r(withReal(config1d(64)), vendorRow("other"));
    ASSERT_EQ(r.forwardResult, 0u);
    EXPECT_EQ(strides(r.st(0, 0, 0).inputStride), std::vector<int64_t>({1, 66, 66, 0, 0, 0}));
    EXPECT_EQ(strides(r.st(0, 0, 0).outputStride), std::vector<int64_t>({1, 33, 33, 0, 0, 0}));
    EXPECT_EQ(strides(r.st(1, 0, 0).outputStride), std::vector<int64_t>({1, 66, 66, 0, 0, 0}));
}

TEST(KernelSetup, WorkGroupSizes) {
    SetUpApp s(config2d(64, 64), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    // axis 1: 64 neighbouring transforms of 8 threads exceed 256, halved
    EXPECT_EQ(s.st(0, 1, 0).groupSize[0].intValue, 32);
    EXPECT_EQ(s.st(0, 1, 0).groupSize[1].intValue, 8);
    EXPECT_EQ(s.up(0, 1, 0).groupTransforms, 32u);
    // axis 0: 8 threads by 16 transforms, run with the strided layout
    EXPECT_EQ(s.st(0, 0, 0).groupSize[0].intValue, 16);
    EXPECT_EQ(s.st(0, 0, 0).groupSize[1].intValue, 8);
    EXPECT_EQ(s.st(0, 0, 0).forceStridedAccess, 1);
    EXPECT_EQ(s.st(0, 0, 0).stridedAxis, 1);
    // one 1024-point transform on NVIDIA: 128 threads, one transform
    SetUpApp n(config1d(1024), vendorRow("nvidia"));
    ASSERT_EQ(n.forwardResult, 0u);
    EXPECT_EQ(n.st(0, 0, 0).groupSize[0].intValue, 128);
    EXPECT_EQ(n.st(0, 0, 0).groupSize[1].intValue, 1);
    EXPECT_EQ(n.st(0, 0, 0).forceStridedAccess, 0);
    EXPECT_EQ(n.up(0, 0, 0).launchSpan, 1024u);
}

TEST(KernelSetup, RegisterDirectDecisions) {
    SetUpApp n(config1d(1024), vendorRow("nvidia"));
    ASSERT_EQ(n.forwardResult, 0u);
    KernelGenState& st = n.plans[1]->uploads[0][0].state;
    EXPECT_EQ(decideDirectInput(&st, 0), 1);
    EXPECT_EQ(decideDirectOutput(&st, 0), 1);
    EXPECT_EQ(st.directInput, 1);
    // several transforms per group go through shared memory
    SetUpApp s(config2d(64, 64), vendorRow("other"));
    KernelGenState& grouped = s.plans[1]->uploads[0][0].state;
    EXPECT_EQ(decideDirectInput(&grouped, 0), 0);
    EXPECT_EQ(decideDirectOutput(&grouped, 0), 0);
    // the complex-to-real kernel never reads registers directly on axis 0
    SetUpApp r(withReal(config1d(1024)), vendorRow("nvidia"));
    KernelGenState& c2r = r.plans[0]->uploads[0][0].state;
    EXPECT_EQ(decideDirectInput(&c2r, 600), 0);
}

// Sequences moved directly between memory and registers: only where the configuration asks for
// it, and only for single-kernel complex axes whose items along a sequence hold it exactly.
struct SequencePerItemCase {
    const char* name;
    TransformConfig config;
    int64_t choice;
    int64_t expected;
};

TEST(KernelSetup, SequencePerItemDecisions) {
    TransformConfig batched8 = config1d(8);
    batched8.batchCount = 1000;
    TransformConfig batched64 = config1d(64);
    batched64.batchCount = 1000;
    TransformConfig batched1024 = config1d(1024);
    batched1024.batchCount = 16;
    TransformConfig zeroPadded = batched8;
    zeroPadded.zeroPadAxis[0] = 1;
    zeroPadded.zeroPadStart[0] = 2;
    zeroPadded.zeroPadEnd[0] = 4;
    const SequencePerItemCase cases[] = {
        {"8 x 1000, on", batched8, 1, 1},
        {"8 x 1000, off", batched8, -1, 0},
        {"64 x 1000: a few items per sequence", batched64, 1, 1},
        {"1024 x 16: one sequence per group", batched1024, 1, 0},
        {"real-to-complex", withReal(batched8), 1, 0},
        {"zero region", zeroPadded, 1, 0},
        {"cosine", withCosine(batched8, 2), 1, 0},
    };
    for (const SequencePerItemCase& row : cases) {
        TransformConfig c = row.config;
        c.sequencePerItemDirect = row.choice;
        SetUpApp s(c, vendorRow("intel"));
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        EXPECT_EQ(s.st(0, 0, 0).sequencePerItem, row.expected) << row.name;
        EXPECT_EQ(s.st(1, 0, 0).sequencePerItem, row.expected) << row.name;
    }
}

// Items in rows with addresses linear along a row: only where the configuration asks for it,
// only for power-of-two complex axes on one kernel with one sequence per group, and launched
// as rows of eight items; every other axis keeps its kernels.
struct AffineLayoutCase {
    const char* name;
    TransformConfig config;
    int64_t choice;
    int64_t rowWidth;   // of axis 0's first kernel, both plans
    int64_t twoCopies;  // two shared copies: where twice the sequence fits the local memory
    int64_t sequencesAsItems = 0;  // affineStrided: a split axis's first kernel in the strided layout
};

TEST(KernelSetup, AffineSharedLayoutDecisions) {
    auto batched = [](uint64_t n, uint64_t batch) {
        TransformConfig c = config1d(n);
        c.batchCount = batch;
        return c;
    };
    TransformConfig doublePrecision = batched(1024, 3);
    doublePrecision.precisionDouble = 1;
    TransformConfig doubleCompute = batched(2048, 3);
    doubleCompute.precisionDoubleCompute = 1;
    TransformConfig half = batched(1024, 3);
    half.precisionHalf = 1;
    TransformConfig zeroPadded = batched(1024, 3);
    zeroPadded.zeroPadAxis[0] = 1;
    zeroPadded.zeroPadStart[0] = 2;
    zeroPadded.zeroPadEnd[0] = 4;
    TransformConfig split = batched(1 << 20, 1);
    TransformConfig oneCopy = batched(2048, 2);
    oneCopy.precisionDouble = 1;
    oneCopy.localMemorySize = 48 * 1024;  // one 32 KiB copy fits, two do not
    const AffineLayoutCase cases[] = {
        {"256, on", batched(256, 7), 1, 8, 1},
        {"1024, on", batched(1024, 3), 1, 8, 1},
        {"4096, on", batched(4096, 3), 1, 8, 1},
        {"2048 double, one copy fits", oneCopy, 1, 8, 0},
        {"1024, off", batched(1024, 3), -1, 0, 0},
        {"1024, device default of an untyped device", batched(1024, 3), 0, 0, 0},
        {"double", doublePrecision, 1, 8, 1},
        {"double compute", doubleCompute, 1, 8, 1},
        {"half", half, 1, 0, 0},
        {"64 x 1000: whole sequences per item", batched(64, 1000), 1, 0, 0},
        {"not a power of two", batched(1000, 3), 1, 0, 0},
        {"prime: Rader", batched(4099, 1), 1, 0, 0},
        {"split axis: the first kernel in the strided layout", split, 1, 0, 1, 1},
        {"real-to-complex", withReal(batched(1024, 3)), 1, 0, 0},
        {"cosine", withCosine(batched(1024, 3), 2), 1, 0, 0},
        {"zero region", zeroPadded, 1, 0, 0},
        {"2-D, first axis", config2d(1024, 5), 1, 8, 1},
    };
    for (const AffineLayoutCase& row : cases) {
        TransformConfig c = row.config;
        c.affineSharedLayout = row.choice;
        c.sequencePerItemDirect = row.choice;
        SetUpApp s(c, vendorRow("intel"));
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        for (int inverse = 0; inverse < 2; inverse++) {
            const KernelGenState& st = s.st(inverse, 0, 0);
            EXPECT_EQ(st.affineRowWidth, row.rowWidth) << row.name;
            EXPECT_EQ(st.affineStrided, row.sequencesAsItems) << row.name;
            EXPECT_EQ(st.splitSharedComplex, row.rowWidth > 0 || row.sequencesAsItems > 0 ? 1 : 0) << row.name;
            EXPECT_EQ(st.sharedTwoCopies, row.twoCopies) << row.name;
            int64_t shape[3];
            launchGroupShape(st, shape);
            int64_t items = st.groupSize[0].intValue;
            EXPECT_EQ(shape[0], row.rowWidth > 0 ? row.rowWidth : items) << row.name;
            EXPECT_EQ(shape[0] * shape[1], items * st.groupSize[1].intValue) << row.name;
            EXPECT_EQ(shape[2], st.groupSize[2].intValue) << row.name;
        }
    }
    // The strided axis of a 2-D system keeps its kernel.
    TransformConfig two = config2d(1024, 512);
    two.affineSharedLayout = 1;
    SetUpApp s(two, vendorRow("intel"));
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.st(0, 1, 0).affineRowWidth, 0);
}

// The stages run as vector lanes only where the lane form covers the kernel: a complex axis 0 on
// one kernel, power-of-two radices, single or double compute, no real, cosine, Rader, Bluestein,
// zero-region or half and double-double kernels, and not where a work-item holds a whole sequence.
struct LaneVectorCase {
    const char* name;
    TransformConfig config;
    int64_t lanes;     // laneVectorWidth
    int64_t expected;  // laneVectors of the first kernel of axis 0
};

// A device with the local memory of a CPU device.
const DeviceRow kLargeLocalMemory = {"large local memory", kVendorIdIntel, 1 << 20, 1024};

TransformConfig lanesSystem(uint64_t length, uint64_t batch) {
    TransformConfig c = config1d(length);
    c.batchCount = batch;
    return c;
}

TEST(KernelSetup, LaneVectorDecisions) {
    TransformConfig single = lanesSystem(1024, 16);
    TransformConfig doubles = single;
    doubles.precisionDouble = 1;
    TransformConfig doubleCompute = single;
    doubleCompute.precisionDoubleCompute = 1;
    TransformConfig half = single;
    half.precisionHalf = 1;
    TransformConfig doubleDouble = single;
    doubleDouble.precisionDoubleDouble = 1;
    TransformConfig zeroPadded = single;
    zeroPadded.zeroPadAxis[0] = 1;
    zeroPadded.zeroPadStart[0] = 2;
    zeroPadded.zeroPadEnd[0] = 4;
    TransformConfig split = lanesSystem(4096, 4);
    split.localMemorySize = 8192;
    TransformConfig perItem = lanesSystem(64, 1000);
    perItem.sequencePerItemDirect = 1;
    TransformConfig sharedShort = perItem;
    sharedShort.sequencePerItemDirect = -1;
    const LaneVectorCase cases[] = {
        {"1024 single, 8 lanes", single, 8, 8},
        {"1024 single, 4 lanes", single, 4, 4},
        {"1024 single, off", single, -1, 0},
        {"1024 single, 3 lanes: no such width", single, 3, 0},
        {"1024 double, 4 lanes", doubles, 4, 4},
        {"1024 double compute, 2 lanes", doubleCompute, 2, 2},
        {"4096 split over kernels", split, 8, 0},
        {"768: a radix 3 stage", lanesSystem(768, 16), 8, 0},
        {"1031: Rader", lanesSystem(1031, 4), 8, 0},
        {"64 held by items", perItem, 8, 0},
        {"64 x 1000 in the strided layout", sharedShort, 8, 0},
        {"real-to-complex", withReal(single), 8, 0},
        {"cosine", withCosine(single, 2), 8, 0},
        {"zero region", zeroPadded, 8, 0},
        {"half", half, 8, 0},
        {"double-double", doubleDouble, 8, 0},
    };
    for (const LaneVectorCase& row : cases) {
        TransformConfig c = row.config;
        c.laneVectorWidth = row.lanes;
        SetUpApp s(c, kLargeLocalMemory);
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        EXPECT_EQ(s.st(0, 0, 0).laneVectors, row.expected) << row.name;
        EXPECT_EQ(s.st(1, 0, 0).laneVectors, row.expected) << row.name;
    }
}

// A kernel in lanes runs one vector of butterflies per item in its widest stage (1024 and 4096
// take radix-8 stages): the usual kernel's items, one per butterfly, would mostly idle.
TEST(KernelSetup, LaneVectorItemsPerSequence) {
    struct Row {
        uint64_t length;
        int64_t lanes;
        int64_t items;
    };
    const Row rows[] = {{1024, 8, 16}, {1024, 4, 32}, {4096, 8, 64}, {1024, -1, 128}};
    for (const Row& row : rows) {
        TransformConfig c = lanesSystem(row.length, 16);
        c.laneVectorWidth = row.lanes;
        SetUpApp s(c, kLargeLocalMemory);
        ASSERT_EQ(s.forwardResult, 0u) << row.length;
        EXPECT_EQ(s.st(0, 0, 0).groupSize[0].intValue, row.items) << row.length << " lanes " << row.lanes;
        EXPECT_EQ(s.up(0, 0, 0).groupSpan, (uint64_t)row.items) << row.length << " lanes " << row.lanes;
    }
}

// In a 2-D system the first axis takes the lanes; the strided second axis keeps its kernels.
TEST(KernelSetup, LaneVectorsOnlyOnTheContiguousAxis) {
    TransformConfig c = config2d(1024, 64);
    c.laneVectorWidth = 8;
    SetUpApp s(c, kLargeLocalMemory);
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.st(0, 0, 0).laneVectors, 8);
    EXPECT_EQ(s.st(0, 1, 0).laneVectors, 0);
}

// One sequence per work-item in vectors of positions only where the form covers the kernel: a
// complex power-of-two axis 0 of 2 to 128 points on one kernel, single or double compute, dense
// sequences starting on whole vectors, no real, cosine, zero-region, half or double-double kernels.
// Its group holds up to 16 sequences, one per item along y, and no other form takes the kernel;
// up to 8 points an item holds 8 / N sequences in one vector, up to 64 items, and the sequences
// must fill whole vectors.
struct InLanesCase {
    const char* name;
    TransformConfig config;
    int64_t choice;    // sequenceInLanes
    int64_t expected;  // positions per vector of the first kernel of axis 0
    int64_t items;     // items of its group where the form runs
};

TEST(KernelSetup, SequenceInLanesDecisions) {
    TransformConfig doubles = lanesSystem(64, 100);
    doubles.precisionDouble = 1;
    TransformConfig doubleCompute = lanesSystem(128, 100);
    doubleCompute.precisionDoubleCompute = 1;
    TransformConfig half = lanesSystem(64, 100);
    half.precisionHalf = 1;
    TransformConfig doubleDouble = lanesSystem(64, 100);
    doubleDouble.precisionDoubleDouble = 1;
    TransformConfig zeroPadded = lanesSystem(64, 100);
    zeroPadded.zeroPadAxis[0] = 1;
    zeroPadded.zeroPadStart[0] = 2;
    zeroPadded.zeroPadEnd[0] = 4;
    TransformConfig oddStride = lanesSystem(64, 100);
    oddStride.bufferStride[0] = 67;  // sequences that start off a vector
    const InLanesCase cases[] = {
        {"16, vectors of 4", lanesSystem(16, 1000), 1, 4, 16},
        {"32, vectors of 4", lanesSystem(32, 1000), 1, 4, 16},
        {"64, vectors of 8", lanesSystem(64, 1000), 1, 8, 16},
        {"128, vectors of 8", lanesSystem(128, 1000), 1, 8, 16},
        {"64 x 5: a group of five", lanesSystem(64, 5), 1, 8, 5},
        {"64 double", doubles, 1, 8, 16},
        {"128 double compute", doubleCompute, 1, 8, 16},
        {"64, off", lanesSystem(64, 1000), -1, 0, 0},
        {"64, device default of an untyped device", lanesSystem(64, 1000), 0, 0, 0},
        {"8, one sequence to a vector of 8", lanesSystem(8, 1000), 1, 8, 64},
        {"4, two to a vector: 500 items", lanesSystem(4, 1000), 1, 8, 64},
        {"2 x 12: three vectors of four", lanesSystem(2, 12), 1, 8, 3},
        {"4 x 7: no whole vectors", lanesSystem(4, 7), 1, 0, 0},
        {"2 x 6: no whole vectors", lanesSystem(2, 6), 1, 0, 0},
        {"256: longer", lanesSystem(256, 100), 1, 0, 0},
        {"96: not a power of two", lanesSystem(96, 100), 1, 0, 0},
        {"odd sequence stride", oddStride, 1, 0, 0},
        {"real-to-complex", withReal(lanesSystem(64, 100)), 1, 0, 0},
        {"cosine", withCosine(lanesSystem(64, 100), 2), 1, 0, 0},
        {"zero region", zeroPadded, 1, 0, 0},
        {"half", half, 1, 0, 0},
        {"double-double", doubleDouble, 1, 0, 0},
    };
    for (const InLanesCase& row : cases) {
        TransformConfig c = row.config;
        c.sequenceInLanes = row.choice;
        c.sequencePerItemDirect = 1;
        c.laneVectorWidth = 8;
        c.affineSharedLayout = 1;
        SetUpApp s(c, kLargeLocalMemory);
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        for (int inverse = 0; inverse < 2; inverse++) {
            const KernelGenState& st = s.st(inverse, 0, 0);
            EXPECT_EQ(st.sequenceInLanes, row.expected) << row.name;
            if (row.expected == 0) continue;
            EXPECT_EQ(st.groupSize[0].intValue, 1) << row.name;
            EXPECT_EQ(st.groupSize[1].intValue, row.items) << row.name;
            uint64_t shared = c.axisLength[0] < 8 ? 8 / c.axisLength[0] : 1;  // sequences in one vector
            EXPECT_EQ(s.up(inverse, 0, 0).groupBatch, row.items * shared) << row.name;
            EXPECT_EQ(st.forceStridedAccess, 0) << row.name;
            EXPECT_EQ(st.sequencePerItem + st.laneVectors + st.affineRowWidth, 0) << row.name;
        }
    }
}

// In a 2-D system the first axis takes the form; the strided second axis keeps its kernels.
TEST(KernelSetup, SequenceInLanesOnlyOnTheContiguousAxis) {
    TransformConfig c = config2d(64, 32);
    c.sequenceInLanes = 1;
    SetUpApp s(c, kLargeLocalMemory);
    ASSERT_EQ(s.forwardResult, 0u);
    EXPECT_EQ(s.st(0, 0, 0).sequenceInLanes, 8);
    EXPECT_EQ(s.st(0, 1, 0).sequenceInLanes, 0);
}

TEST(KernelSetup, TwiddleTableSlotAndFlags) {
    SetUpApp intel(config1d(64), vendorRow("intel"));  // tables by default on Intel
    ASSERT_EQ(intel.forwardResult, 0u);
    EXPECT_EQ(intel.st(0, 0, 0).useTwiddleLUT, 1);
    EXPECT_EQ(intel.up(0, 0, 0).slotCount, 3u);
    SetUpApp other(config1d(64), vendorRow("other"));
    EXPECT_EQ(other.st(0, 0, 0).useTwiddleLUT, 0);
    EXPECT_EQ(other.up(0, 0, 0).slotCount, 2u);
    // a Rader stage switches the tables on
    SetUpApp rader(config1d(17), vendorRow("other"));
    EXPECT_EQ(rader.cfg().twiddleTableMode, 1);
    EXPECT_EQ(rader.st(0, 0, 0).useRaderPow, 1);
    EXPECT_EQ(rader.st(0, 0, 0).raderPowMode, 2);
}

TEST(KernelSetup, ExtraRealKernel) {
    SetUpApp s(withReal(config1d(8192)), vendorRow("other"));
    ASSERT_EQ(s.forwardResult, 0u);
    for (int inverse = 0; inverse < 2; inverse++) {
        DirectionPlan& d = *s.plans[inverse ? 0 : 1];
        ASSERT_EQ(d.extraRealKernel, 1u);
        const AxisUpload& extra = d.extraUpload;
        EXPECT_STREQ(extra.kernelName, "Spekt_main_R2C");
        EXPECT_EQ(extra.state.groupSize[0].intValue, 128);
        EXPECT_EQ(extra.state.groupSize[1].intValue, 1);
        EXPECT_EQ(extra.state.registersPerThread, 4);
        EXPECT_EQ(extra.state.inverseStages, inverse);
        EXPECT_EQ(extra.state.axisLength.intValue, 8192);
        EXPECT_EQ(extra.slotCount, 2u);
        EXPECT_EQ(extra.state.inputElementBytes, 8);
        // it reads and writes with the strides of its neighbour on axis 0
        const KernelGenState& neighbour = d.uploads[0][0].state;
        std::vector<int64_t> expected = strides(inverse ? neighbour.inputStride : neighbour.outputStride);
        EXPECT_EQ(strides(extra.state.inputStride), expected);
        EXPECT_EQ(strides(extra.state.outputStride), expected);
    }
    EXPECT_EQ(s.type(0, 0, 0), 0);  // the half-length axis is a complex transform
}

// The first kernel of a split axis with neighbouring sequences as its items (131072 points on
// 1 MiB of local memory: 512 then 256): four sequences per group on a CPU device, the sequences
// that fill 32 KiB (at least eight) with -1 and on other devices, the caller's count where set.
// The local memory and work-group limit of the CPU device (PoCL).
const DeviceRow kCpuLimits = {"cpu limits", kVendorIdIntel, 1 << 20, 4096};

struct FirstGroupCase {
    const char* name;
    bool doublePrecision;
    uint64_t deviceType;
    int64_t choice;  // splitFirstGroupSequences
    uint64_t transforms;
};

TEST(KernelSetup, FirstKernelGroupOfSplitAxes) {
    const FirstGroupCase cases[] = {
        {"CPU single", false, CL_DEVICE_TYPE_CPU, 0, 4},
        {"CPU double", true, CL_DEVICE_TYPE_CPU, 0, 4},
        {"CPU, the 32 KiB rule", false, CL_DEVICE_TYPE_CPU, -1, 8},
        {"CPU double, the 32 KiB rule: at least eight", true, CL_DEVICE_TYPE_CPU, -1, 8},
        {"CPU, the caller's two", false, CL_DEVICE_TYPE_CPU, 2, 2},
        {"GPU asking for the layout", false, CL_DEVICE_TYPE_GPU, 0, 8},
        {"unknown type asking for the layout", true, 0, 0, 8},
    };
    for (const FirstGroupCase& row : cases) {
        TransformConfig c = config1d(131072);
        c.batchCount = 8;
        c.precisionDouble = row.doublePrecision;
        c.localMemorySize = 1 << 20;
        c.groupPrivateBytes = 3 << 20;  // with the local memory, fixes the split on every device type
        c.affineSharedLayout = 1;
        c.splitFirstLanes = -1;  // the affine first kernel, whose group this is
        c.splitFirstGroupSequences = row.choice;
        DeviceFacts facts = fakeFacts(kCpuLimits);
        facts.deviceType = row.deviceType;
        SetUpApp s(c, facts);
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        for (int inverse = 0; inverse < 2; inverse++) {
            ASSERT_EQ(s.plans[inverse ? 0 : 1]->uploadLength[0][0], 512u) << row.name;
            EXPECT_EQ(s.st(inverse, 0, 0).affineStrided, 1) << row.name;
            EXPECT_EQ(s.up(inverse, 0, 0).groupTransforms, row.transforms) << row.name;
        }
    }
}

// A kernel in lanes declares nothing but its two pairs of planes: on a CPU device, 65536 points in
// single take the lanes where those fill 1 MiB of local memory (512 items, one vector of radix-16
// butterflies each) and keep the one-kernel rows without them in 512 KiB; the first kernel of
// 262144 points in double (4096, radix-8 stages) keeps its planes within half of 1 MiB (four
// sequences), where eight ran no faster.
struct LanePlanesCase {
    const char* name;
    uint64_t length;
    bool doublePrecision;
    uint64_t localMemory;
    uint64_t firstLength;  // of axis 0's first kernel
    int64_t lanes;         // laneVectors of that kernel
    int64_t items;         // work-items along a sequence
    int64_t sequences;     // of its group
};

TEST(KernelSetup, LaneVectorsFitTheirPlanes) {
    const LanePlanesCase cases[] = {
        {"65536 single, 1 MiB", 65536, false, 1 << 20, 65536, 8, 512, 1},
        {"65536 single, 512 KiB", 65536, false, 1 << 19, 65536, 0, 4096, 1},
        {"262144 double, 1 MiB", 262144, true, 1 << 20, 4096, 4, 128, 4},
    };
    for (const LanePlanesCase& row : cases) {
        TransformConfig c = lanesSystem(row.length, 2);
        c.precisionDouble = row.doublePrecision;
        c.localMemorySize = row.localMemory;
        c.groupPrivateBytes = 3 << 20;
        c.laneVectorWidth = 8;
        c.splitFirstLanes = 1;
        DeviceFacts facts = fakeFacts(kCpuLimits);
        facts.deviceType = CL_DEVICE_TYPE_CPU;
        SetUpApp s(c, facts);
        ASSERT_EQ(s.forwardResult, 0u) << row.name;
        for (int inverse = 0; inverse < 2; inverse++) {
            const KernelGenState& st = s.st(inverse, 0, 0);
            ASSERT_EQ(s.plans[inverse ? 0 : 1]->uploadLength[0][0], row.firstLength) << row.name;
            EXPECT_EQ(st.laneVectors, row.lanes) << row.name;
            EXPECT_EQ(st.groupSize[0].intValue, row.items) << row.name;
            EXPECT_EQ(st.groupSize[1].intValue, row.sequences) << row.name;
            if (row.lanes == 0) {
                EXPECT_GT(st.affineRowWidth, 0) << row.name;
            }
        }
    }
}

}  // namespace
