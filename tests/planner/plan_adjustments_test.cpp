// The planner decides and the orchestrator writes: planning an axis or
// setting up a kernel leaves the application as it was and reports what
// should change; the orchestrator's plan is the planner's, and its
// application carries exactly the reported changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "planner/plan_compare.h"
#include "planner/planner_fixture.h"

using namespace spekt::internal;

namespace {

using namespace plannertest;

// The application's bytes and the temporary buffer size it points to.
struct AppSnapshot {
    TransformApp app;
    uint64_t tempBytes;
};

AppSnapshot snapshot(const TransformApp& app) {
    AppSnapshot s;
    memcpy(&s.app, &app, sizeof(app));
    s.tempBytes = app.configuration.tempBufferSizes != nullptr ? app.configuration.tempBufferSizes[0] : 0;
    return s;
}

bool unchanged(const AppSnapshot& before, const TransformApp& app) {
    return memcmp(&before.app, &app, sizeof(app)) == 0 && snapshot(app).tempBytes == before.tempBytes;
}

// The snapshot with the adjusted fields at their new values.
AppSnapshot adjusted(AppSnapshot s, uint64_t axis, const PlanAdjustments& a) {
    TransformConfig& c = s.app.configuration;
    if (a.usesBluestein) s.app.usesBluestein[axis] = a.usesBluestein;
    if (a.registerMultiplierLimit) c.registerMultiplierLimit = a.registerMultiplierLimit;
    if (a.raderMultiplyBound) c.raderMultiplyBound = a.raderMultiplyBound;
    if (a.noEvenLengthSplit) c.noEvenLengthSplit = a.noEvenLengthSplit;
    if (a.twiddleTableMode) c.twiddleTableMode = a.twiddleTableMode;
    if (a.tempBufferBytes) s.tempBytes = a.tempBufferBytes;
    return s;
}

bool sameAxisPlan(const DirectionPlan& a, const DirectionPlan& b, uint64_t axis) {
    return memcmp(a.axisSizes[axis], b.axisSizes[axis], sizeof(a.axisSizes[axis])) == 0 &&
           a.inKernelReal[axis] == b.inKernelReal[axis] && a.extraRealKernel == b.extraRealKernel &&
           axesDecomposeAlike(&a, &b, axis);
}

std::vector<uint64_t> fieldsOf(const PlanAdjustments& a) {
    return {a.usesBluestein, a.registerMultiplierLimit, a.raderMultiplyBound, a.noEvenLengthSplit,
            (uint64_t)a.twiddleTableMode, a.tempBufferBytes};
}

DeviceRow withGroupSize(const char* name, uint64_t maxWorkGroupSize) {
    DeviceRow d = vendorRow(name);
    d.maxWorkGroupSize = maxWorkGroupSize;
    return d;
}

TransformConfig withReal(TransformConfig c) {
    c.realToComplex = 1;
    return c;
}

struct AdjustmentCase {
    const char* what;
    DeviceRow device;
    TransformConfig config;
    uint64_t axis;  // the axes before it are planned through the orchestrator first
    PlanAdjustments expected;
};

// Every adjustment the planner used to write into the application itself.
const std::vector<AdjustmentCase>& adjustmentCases() {
    static const std::vector<AdjustmentCase> cases = {
        // usesBluestein, registerMultiplierLimit, raderMultiplyBound, noEvenLengthSplit,
        // twiddleTableMode, tempBufferBytes
        {"fits one kernel: only the temporary buffer size", vendorRow("other"), config1d(1024), 0,
         {0, 0, 0, 0, 0, 1024 * 8}},
        {"Bluestein axis forces the multiplier limit to 1", vendorRow("nvidia"), config2d(4099, 64), 0,
         {1, 1, 0, 0, 0, 8232 * 64 * 8}},
        {"later axis with Bluestein", vendorRow("nvidia"), config2d(64, 4099), 1, {1, 1, 0, 0, 0, 8232 * 64 * 8}},
        {"small work-groups lower the multiplication bound", withGroupSize("nvidia", 64), config1d(47), 0,
         {1, 1, 31, 0, 0, 96 * 8}},
        {"Rader by multiplication needs twiddle tables", vendorRow("amd"), config1d(47), 0, {0, 0, 0, 0, 1, 47 * 8}},
        {"Apple keeps even real lengths in one kernel", vendorRow("apple"), withReal(config1d(8192)), 0,
         {0, 0, 0, 1, 0, 8192 * 8}},
    };
    return cases;
}

TEST(PlanAdjustments, TheAxisPlannerReportsAndLeavesTheApplicationAlone) {
    for (const AdjustmentCase& k : adjustmentCases()) {
        PlannedApp decided(k.config, k.device);
        ASSERT_EQ(decided.result, 0u) << k.what;
        decided.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
        for (uint64_t a = 0; a < k.axis; a++) ASSERT_EQ(decided.planWithRetry(decided.plans[0], a), 0u) << k.what;
        AppSnapshot before = snapshot(decided.app);
        PlanAdjustments got = {};
        RaderBounds bounds = configuredRaderBounds(decided.cfg());
        ResultCode r = decideAxisPlan(&decided.app, decided.plans[0], k.axis, bounds, &got);
        ASSERT_EQ(r, 0u) << k.what;
        EXPECT_TRUE(unchanged(before, decided.app)) << k.what;
        EXPECT_EQ(fieldsOf(got), fieldsOf(k.expected)) << k.what;

        // The orchestrator plans the axis the same way in a second plan of
        // the same application (the earlier axes change nothing again) and
        // writes exactly the reported adjustments.
        decided.plans[1] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
        for (uint64_t a = 0; a <= k.axis; a++) ASSERT_EQ(decided.planWithRetry(decided.plans[1], a), 0u) << k.what;
        EXPECT_TRUE(sameAxisPlan(decided.inverse(), decided.forward(), k.axis)) << k.what;
        EXPECT_TRUE(unchanged(adjusted(before, k.axis, k.expected), decided.app)) << k.what;
    }
}

TEST(PlanAdjustments, FailedPlanningStillReportsWhatItDecided) {
    // 17^4 on 32-thread work-groups: the multiplication bound is lowered
    // to 7 before the axis turns out to need more than three kernels, and
    // the lowered bound holds for the retry and every later axis.
    DeviceRow tiny = {"tiny", kFakeVendorId, 16384, 32};
    PlannedApp p(config1d(83521), tiny);
    p.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
    AppSnapshot before = snapshot(p.app);
    PlanAdjustments got = {};
    EXPECT_EQ(decideAxisPlan(&p.app, p.plans[0], 0, configuredRaderBounds(p.cfg()), &got), kResultNoDecomposition);
    EXPECT_TRUE(unchanged(before, p.app));
    EXPECT_EQ(fieldsOf(got), fieldsOf(PlanAdjustments{0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(planAxis(&p.app, p.plans[0], 0), kResultNoDecomposition);
    EXPECT_EQ(p.cfg().raderMultiplyBound, 7u);

    // A Bluestein padding below 2N - 1 fails after the axis was marked as
    // Bluestein's.
    TransformConfig forced = config1d(47);
    forced.forcedPaddedLength = 92;
    PlannedApp q(forced, vendorRow("other"));
    q.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
    before = snapshot(q.app);
    EXPECT_EQ(decideAxisPlan(&q.app, q.plans[0], 0, configuredRaderBounds(q.cfg()), &got), kResultPaddedLengthTooShort);
    EXPECT_TRUE(unchanged(before, q.app));
    EXPECT_EQ(fieldsOf(got), fieldsOf(PlanAdjustments{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(q.planWithRetry(q.plans[0], 0), kResultPaddedLengthTooShort);
    EXPECT_EQ(q.app.usesBluestein[0], 1u);
    EXPECT_EQ(q.cfg().registerMultiplierLimit, 1u);
}

TEST(PlanAdjustments, SwitchedOffRaderBoundsAreAnInputNotAConfiguration) {
    // 17 goes to Rader's algorithm with the configured bounds and to
    // Bluestein's (36 from the table) with the switched-off ones.
    PlannedApp p(config1d(17), vendorRow("other"));
    p.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
    AppSnapshot before = snapshot(p.app);
    PlanAdjustments got = {};
    ASSERT_EQ(decideAxisPlan(&p.app, p.plans[0], 0, raderSwitchedOff(p.cfg()), &got), 0u);
    EXPECT_TRUE(unchanged(before, p.app));
    EXPECT_EQ(got.usesBluestein, 1u);
    EXPECT_EQ(p.inverse().axisSizes[0][0], 36u);
    ASSERT_EQ(decideAxisPlan(&p.app, p.plans[0], 0, configuredRaderBounds(p.cfg()), &got), 0u);
    EXPECT_EQ(got.usesBluestein, 0u);
    EXPECT_EQ(p.inverse().axisSizes[0][0], 17u);
}

TEST(PlanAdjustments, TheRetryKeepsTheConfiguredMultiplicationBound) {
    // 17^4 on 32-thread work-groups needs more than three kernels with
    // Rader's algorithm and is retried without it. The retry lowers its
    // switched-off bound 17 to 7; a configured bound of 5 stays 5.
    DeviceRow tiny = {"tiny", kFakeVendorId, 16384, 32};
    TransformConfig c = config1d(83521);
    c.raderMultiplyBound = 5;
    PlannedApp p(c, tiny);
    p.plans[0] = (DirectionPlan*)calloc(1, sizeof(DirectionPlan));
    ASSERT_EQ(planAxis(&p.app, p.plans[0], 0), kResultNoDecomposition) << "the case no longer needs the retry";
    PlanAdjustments retry = {};
    ASSERT_EQ(decideAxisPlan(&p.app, p.plans[0], 0, raderSwitchedOff(p.cfg()), &retry), 0u);
    EXPECT_EQ(retry.raderMultiplyBound, 7u);
    ASSERT_EQ(p.planWithRetry(p.plans[0], 0), 0u);
    EXPECT_EQ(p.cfg().raderMultiplyBound, 5u);
    EXPECT_EQ(p.cfg().raderUpperBound, 16384u);
    EXPECT_EQ(p.app.usesBluestein[0], 1u);
}

TEST(PlanAdjustments, KernelSetupReportsTheFoldAndTheTemporaryBuffer) {
    struct Case {
        const char* what;
        TransformConfig config;
        KernelAdjustments fold, kernel;  // of foldBatch and of the first kernel's parameters
    };
    TransformConfig batched = config1d(64);
    batched.batchCount = 4;
    const std::vector<Case> cases = {
        {"a batched 1-D transform folds into the second dimension", batched, {4, 0}, {0, 0}},
        {"two kernels of a Bluestein axis pass through the temporary buffer", config1d(4099), {0, 0}, {0, 1}},
        {"one kernel needs neither", config1d(64), {0, 0}, {0, 0}},
    };
    for (const Case& k : cases) {
        PlannedApp decided(k.config, vendorRow("other"));
        ASSERT_EQ(decided.planAll(0), 0u) << k.what;
        AppSnapshot before = snapshot(decided.app);
        DirectionPlan& plan = decided.inverse();
        KernelAdjustments fold = foldBatch(&decided.app, &plan, 0);
        EXPECT_EQ(fold.foldedBatch, k.fold.foldedBatch) << k.what;
        EXPECT_EQ(plan.axisSizes[0][1], fold.foldedBatch != 0 ? fold.foldedBatch : 1u) << k.what;
        KernelAdjustments kernel = {};
        decideKernelParameters(&decided.app, &plan, 0, 0, 1, 0, &kernel);
        EXPECT_EQ(kernel.foldedBatch, 0u) << k.what;
        EXPECT_EQ(kernel.tempBufferRequired, k.kernel.tempBufferRequired) << k.what;
        EXPECT_TRUE(unchanged(before, decided.app)) << k.what;

        // Set up through the orchestrator, the application folds the batch
        // and asks for the temporary buffer.
        PlannedApp orchestrated(k.config, vendorRow("other"));
        ASSERT_EQ(orchestrated.planAll(0), 0u) << k.what;
        int type = 0;
        setupKernelParameters(&orchestrated.app, &orchestrated.inverse(), 0, 0, 1, 0, &type);
        uint64_t batch = k.config.batchCount != 0 ? k.config.batchCount : 1;
        EXPECT_EQ(orchestrated.app.foldedBatch, k.fold.foldedBatch) << k.what;
        EXPECT_EQ(orchestrated.cfg().batchCount, k.fold.foldedBatch != 0 ? 1u : batch) << k.what;
        EXPECT_EQ(orchestrated.cfg().tempBufferRequired, k.kernel.tempBufferRequired) << k.what;
        EXPECT_EQ(orchestrated.inverse().axisSizes[0][1], plan.axisSizes[0][1]) << k.what;
    }
}

}  // namespace
