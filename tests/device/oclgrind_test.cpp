// Memory safety of the generated kernels: a handful of small systems, one per code path, run on
// oclgrind's simulated device (32 KiB of local memory, so the small-memory plans) with data-race
// detection. Output buffers are pre-filled with a sentinel, so a write outside the transform's
// elements shows up too. oclgrind exits 0 even when it reports errors, so its log is read.
#include <gtest/gtest.h>

#include <string>

#include "common/ocl_test_env.h"
#include "common/oclgrind_runner.h"
#include "core/app_records.h"
#include "device_harness.h"

namespace {

constexpr uint8_t kSentinel = 0x7F;
// Elements of slack behind (and, with an offset, before) the data.
constexpr uint64_t kSlackElements = 16;

struct GrindCase {
    const char* name;
    DeviceSystem system;
    uint64_t offsetElements;  // data placed this far into the buffers, given at dispatch
    bool separateOutput;
    bool zeroPad;             // axis 0 reads [2, 5) as zeros
    void (*tweak)(TransformConfig&) = nullptr;
    int64_t acrossLanes = 0;  // sequences as vector lanes the plan must show (0: not checked)
    uint64_t laneKernels = 0;  // kernels with neighbouring sequences as vector lanes
    int64_t firstLanes = 0;    // lanes of the first kernel of a split axis 0 (0: not checked)
};

// Primes below 89 whose p - 1 has a large factor go to Rader by multiplication.
void multiplyRader(TransformConfig& c) { c.raderMultiplyBound = 89; }
// 1850 = 50 * 37: with 256 threads the inner transforms of the 50 Rader
// transforms run in batches.
void smallGroups(TransformConfig& c) { c.maxWorkGroupSize = 256; }
// Stages as vector lanes, whatever device type the simulator reports. The
// lanes need a twiddle table, which single precision has by default only on
// Intel devices.
void eightLanes(TransformConfig& c) {
    c.laneVectorWidth = 8;
    c.twiddleTableMode = 1;
}
void fourLanes(TransformConfig& c) { c.laneVectorWidth = 4; }
// One sequence per item in vectors of positions, whatever the device type.
void sequencesInLanes(TransformConfig& c) { c.sequenceInLanes = 1; }
// Neighbouring sequences as vector lanes, whatever the device type, on
// lengths a CPU would give one sequence per item; the lanes need a twiddle
// table.
void acrossLanes(TransformConfig& c) {
    c.sequencesAcrossLanes = 8;
    c.sequencePerItemDirect = -1;
    c.twiddleTableMode = 1;
}
// Split axis whose kernels take neighbouring sequences as items (128 x 64).
void sequencesAsItems(TransformConfig& c) {
    c.affineSharedLayout = 1;
    c.splitFirstLanes = -1;
    c.localMemorySize = 16384;
}

// Its later kernel with eight neighbouring sequences per item as vector lanes
// (128 x 64); the lanes read the table of the twiddles between the kernels.
void sequencesAsLanes(TransformConfig& c) {
    c.splitSequenceLanes = 8;
    c.twiddleTableMode = 1;
    c.twiddleTable4Step = 1;
    c.localMemorySize = 16384;
}

// Its first kernel with the stages as vector lanes within each sequence and
// the transposed write across the group's eight sequences (128 x 64), the
// later one with neighbouring sequences as lanes, as a CPU device has them.
void firstKernelInLanes(TransformConfig& c) {
    c.splitFirstLanes = 1;
    c.laneVectorWidth = 8;
    c.twiddleTableMode = 1;
    c.localMemorySize = 32768;
}

const GrindCase kGrindCases[] = {
    {"radix mix", {1, {60}, 3, Storage::Single}, 0, true, false},
    {"strided axis", {2, {8, 12}, 1, Storage::Single}, 0, true, false},
    {"offsets", {1, {32}, 2, Storage::Single}, 5, true, false},
    {"zero padding", {1, {16}, 2, Storage::Single}, 0, false, true},
    {"double", {1, {36}, 1, Storage::Double}, 0, true, false},
    {"in place 3-D", {3, {4, 3, 5}, 1, Storage::Single}, 0, false, false},
    {"several threads and exchanges", {1, {1024}, 2, Storage::Single}, 0, true, false},
    {"long strided axis", {2, {16, 128}, 1, Storage::Single}, 0, true, false},
    {"rader by inner fft beside a radix", {1, {34}, 2, Storage::Single}, 0, true, false},
    {"rader by multiplication, strided", {2, {4, 47}, 1, Storage::Single}, 0, true, false, multiplyRader},
    {"bluestein with zero padding", {1, {47}, 2, Storage::Single}, 0, false, true},
    {"bluestein strided", {2, {4, 23 * 5}, 1, Storage::Single}, 0, true, false},
    {"rader in batches of transforms", {1, {1850}, 1, Storage::Single}, 0, true, false, smallGroups},
    {"bluestein over two kernels", {1, {2053}, 1, Storage::Single}, 0, true, false},
    {"vector lanes", {1, {512}, 3, Storage::Single}, 0, true, false, eightLanes},
    {"vector lanes in place, double", {1, {256}, 2, Storage::Double}, 0, false, false, fourLanes},
    {"sequences in lanes, last group partial", {1, {64}, 19, Storage::Single}, 0, true, false, sequencesInLanes},
    {"sequences in lanes in place, double", {1, {32}, 5, Storage::Double}, 0, false, false, sequencesInLanes},
    {"sequences of four in one vector, last group partial", {1, {4}, 130, Storage::Single}, 0, true, false,
     sequencesInLanes},
    {"sequences across lanes, tail and partial group", {1, {45}, 11, Storage::Single}, 0, true, false, acrossLanes, 8},
    {"sequences across lanes in place, double", {1, {27}, 3, Storage::Double}, 0, false, false, acrossLanes, 8},
    {"split axis, sequences as items", {1, {8192}, 2, Storage::Single}, 0, true, false, sequencesAsItems},
    {"split axis, sequences as vector lanes", {1, {8192}, 2, Storage::Single}, 0, true, false, sequencesAsLanes, 0, 1},
    {"split axis, first kernel in vector lanes", {1, {8192}, 2, Storage::Single}, 0, true, false, firstKernelInLanes, 0,
     1, 8},
};

bool sentinelKept(const std::vector<uint8_t>& raw, uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to && i < raw.size(); i++)
        if (raw[i] != kSentinel) return false;
    return true;
}

void runGrindCase(const GrindCase& g) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    const DeviceSystem& s = g.system;
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    uint64_t n = systemElements(s), e = storedComplexBytes(s.storage);
    uint64_t offset = g.offsetElements * e;
    uint64_t bytes = offset + (n + kSlackElements) * e;
    DeviceBuffer main, out;
    ASSERT_TRUE(main.create(context, bytes, s.storage) && out.create(context, bytes, s.storage));
    TransformConfig c = baseConfig(s, &device, &context, &main);
    if (g.separateOutput) {
        c.separateOutputBuffer = 1;
        c.outputBuffer = &out.mem;
        c.outputBufferSizes = &out.bytes;
    }
    c.offsetsAtDispatch = g.offsetElements != 0;
    if (g.zeroPad) {
        c.zeroPadAxis[0] = 1;
        c.zeroPadStart[0] = 2;
        c.zeroPadEnd[0] = 5;
    }
    c.forwardOnly = 1;
    if (g.tweak != nullptr) g.tweak(c);
    TransformApp app{};
    ASSERT_EQ(createTransformApp(&app, c), kResultSuccess) << g.name;
    if (g.acrossLanes != 0) {
        EXPECT_EQ(app.forwardPlan->uploads[0][0].state.sequencesAcrossLanes, g.acrossLanes) << g.name;
    }
    uint64_t laneKernels = 0;
    for (uint64_t u = 0; u < app.forwardPlan->uploadCount[0]; u++)
        if (app.forwardPlan->uploads[0][u].state.splitLanes > 0) laneKernels++;
    EXPECT_EQ(laneKernels, g.laneKernels) << g.name;
    if (g.firstLanes != 0) {
        EXPECT_GT(app.forwardPlan->uploadCount[0], 1u) << g.name;
        EXPECT_EQ(app.forwardPlan->uploads[0][0].state.laneVectors, g.firstLanes) << g.name;
    }
    std::vector<Complex> x = randomSignal(n, 5);
    main.fill(queue, kSentinel);
    out.fill(queue, kSentinel);
    main.write(queue, x, offset);
    DispatchArgs args{};
    args.queue = &queue;
    args.bufferOffset = offset;
    args.outputBufferOffset = offset;
    ASSERT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess) << g.name;
    clFinish(queue);
    DeviceBuffer& result = g.separateOutput ? out : main;
    std::vector<uint8_t> raw = result.readBytes(queue);
    EXPECT_TRUE(sentinelKept(raw, 0, offset)) << g.name << ": write before the data";
    EXPECT_TRUE(sentinelKept(raw, offset + n * e, bytes)) << g.name << ": write behind the data";
    if (g.zeroPad)
        for (uint64_t b = 0; b < s.batch; b++)
            for (uint64_t i = 2; i < 5; i++) x[b * s.lengths[0] + i] = 0;
    EXPECT_LE(relativeL2(result.read(queue, n, offset), fftwReference(s, x, -1)),
              transformErrorBound(s))
        << g.name;
    destroyTransformApp(&app);
}

// Run only under oclgrind, by the test below.
TEST(DISABLED_UnderOclgrind, Systems) {
    const OclTestEnv* env = oclTestEnv();
    ASSERT_NE(env, nullptr);
    std::string name;
    ASSERT_TRUE(onOclgrindDevice(env->device, &name)) << "not on the simulator: " << name;
    for (const GrindCase& g : kGrindCases) runGrindCase(g);
}

TEST(Oclgrind, GeneratedKernelsAreMemorySafe) {
    if (!oclgrindInstalled()) GTEST_SKIP() << "oclgrind is not installed";
    expectCleanOclgrindRun("DISABLED_UnderOclgrind.*", "spekt_oclgrind_");
}

}  // namespace
