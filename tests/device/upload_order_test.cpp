// keepUploadOrder on axes split over several kernels: the forward leaves the spectrum in the
// kernels' digit order (no reordering pass), the inverse takes that order back, and the round
// trip gives the input again, as with the default order.
#include <gtest/gtest.h>

#include <vector>

#include "common/ocl_test_env.h"
#include "common/test_name.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "device_harness.h"

using namespace spekt::internal;

namespace {

struct OrderCase {
    DeviceSystem system;
    uint64_t localMemory;  // fixes the split on every device
    uint64_t splitAxis;
    uint64_t kernels;
};

const OrderCase kCases[] = {
    {{1, {8192}, 2, Storage::Single}, 16384, 0, 2},
    {{1, {8192}, 1, Storage::Double}, 2048, 0, 3},
    {{1, {10800}, 1, Storage::Single}, 2048, 0, 3},
    {{2, {6, 8192}, 1, Storage::Single}, 16384, 1, 2},
    {{3, {3, 3432, 2}, 1, Storage::Double}, 2048, 1, 3},
};

// Where the kept-order forward stores the spectrum index k of the split axis: with upload
// lengths L0, L1, ..., the position k0 + L0 k1 + L0 L1 k2 ... holds the index whose digits are
// read the other way round, k_{U-1} + L_{U-1} (k_{U-2} + ...).
uint64_t keptPosition(const uint64_t* lengths, uint64_t count, uint64_t k) {
    uint64_t digits[4] = {0, 0, 0, 0};
    for (uint64_t u = count; u-- > 0;) {
        digits[u] = k % lengths[u];
        k /= lengths[u];
    }
    uint64_t position = 0;
    for (uint64_t u = count; u-- > 0;) position = position * lengths[u] + digits[u];
    return position;
}

// `natural` rearranged along the split axis into the kept order.
std::vector<Complex> inKeptOrder(const OrderCase& c, const uint64_t* lengths, uint64_t count,
                                 const std::vector<Complex>& natural) {
    const DeviceSystem& s = c.system;
    uint64_t below = 1;
    for (uint64_t a = 0; a < c.splitAxis; a++) below *= s.lengths[a];
    uint64_t n = s.lengths[c.splitAxis];
    std::vector<Complex> kept(natural.size());
    for (uint64_t i = 0; i < natural.size(); i++) {
        uint64_t k = (i / below) % n;
        uint64_t moved = i + (keptPosition(lengths, count, k) - k) * below;
        kept[moved] = natural[i];
    }
    return kept;
}

void PrintTo(const OrderCase& c, std::ostream* os) { *os << describe(c.system); }

class UploadOrder : public DeviceAppTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(UploadOrder, KeptOrderForwardIsTheDigitOrderAndTheInverseUndoesIt) {
    const OrderCase& c = GetParam();
    const DeviceSystem& s = c.system;
    uint64_t count = systemElements(s);
    DeviceBuffer buffer;
    ASSERT_TRUE(buffer.create(context, count * storedComplexBytes(s.storage), s.storage));
    TransformConfig config = baseConfig(s, &device, &context, &buffer);
    config.localMemorySize = c.localMemory;
    config.keepUploadOrder = 1;
    config.normalizeInverse = 1;
    ASSERT_EQ(createTransformApp(&app, config), kResultSuccess) << describe(s);
    const DirectionPlan* plan = app.forwardPlan;
    ASSERT_EQ(plan->uploadCount[c.splitAxis], c.kernels) << describe(s);
    EXPECT_EQ(app.configuration.tempBufferRequired, 0u) << "no reordering pass, no temporary buffer";

    std::vector<Complex> x = randomSignal(count, 31);
    std::vector<Complex> expected =
        inKeptOrder(c, plan->uploadLength[c.splitAxis], c.kernels, fftwReference(s, x, -1));
    DispatchArgs args{};
    args.queue = &queue;
    buffer.write(queue, x);
    ASSERT_EQ(dispatchTransform(&app, kForward, &args), kResultSuccess);
    clFinish(queue);
    double bound = transformErrorBound(storedPrecision(s.storage), systemPoints(s));
    EXPECT_LE(relativeL2(buffer.read(queue, count), expected), bound) << describe(s) << " forward";

    ASSERT_EQ(dispatchTransform(&app, kInverse, &args), kResultSuccess);
    clFinish(queue);
    EXPECT_LE(relativeL2(buffer.read(queue, count), x), 2 * bound) << describe(s) << " round trip";
}

std::string caseName(const ::testing::TestParamInfo<OrderCase>& info) {
    return testName(describe(info.param.system));
}

INSTANTIATE_TEST_SUITE_P(Systems, UploadOrder, ::testing::ValuesIn(kCases), caseName);

// The kernels of keepUploadOrder for 8192 and 8192 x 8192 once crashed a driver's compiler; they
// must build, on one kernel per axis (1 MiB of local memory) and on two (16 KiB). 8192 also runs:
// the round trip gives the input back. The long tests run 8192 x 8192 as well.
class KeptOrderKernels : public DeviceAppTest {};

TEST_F(KeptOrderKernels, BuildFor8192And8192By8192) {
    struct Build {
        DeviceSystem system;
        bool run;
    };
    const Build builds[] = {{{1, {8192}, 1, Storage::Single}, true}, {{2, {8192, 8192}, 1, Storage::Single}, false}};
    for (uint64_t localMemory : {uint64_t(1) << 20, uint64_t(16384)}) {
        for (const Build& b : builds) {
            const DeviceSystem& s = b.system;
            uint64_t count = systemElements(s);
            DeviceBuffer buffer;
            // A build needs only the size; the buffer is allocated when the system also runs.
            ASSERT_TRUE(buffer.create(context, b.run ? count * 8 : 8, s.storage));
            buffer.bytes = count * 8;
            TransformConfig config = baseConfig(s, &device, &context, &buffer);
            config.localMemorySize = localMemory;
            config.keepUploadOrder = 1;
            config.normalizeInverse = 1;
            ASSERT_EQ(createTransformApp(&app, config), kResultSuccess) << describe(s) << " local " << localMemory;
            EXPECT_EQ(app.forwardPlan->uploadCount[0], localMemory < 65536 ? 2u : 1u) << describe(s);
            if (b.run) {
                EXPECT_LE(roundTripError(&app, &buffer, queue, count, 37), 2 * transformErrorBound(storedPrecision(s.storage), count))
                    << describe(s) << " local " << localMemory;
            }
            destroyTransformApp(&app);
        }
    }
}

}  // namespace
