// The table builder on the device: buffer sizes and contents, the empty
// table, and when a kernel may take another kernel's table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "spekt/spekt.h"
#include "tables/twiddle_layout.h"
#include "tables/twiddle_table.h"

using namespace spekt::internal;

namespace {

// Runs the table builder on an OpenCL device against a zeroed application record instead of a
// fully created one. A test writes stage radices into one or more uploads, calls buildTwiddleTable
// or buildRealTwiddleTable, then checks the buffer handle, its byte size, its borrow flag or the
// values read back. Build order matters: a table can be borrowed only after its owner is built, so
// the inverse plan goes before the forward plan and lower axes before higher ones. TableApp ties
// the tests together by releasing each owned buffer once at the end of its scope.
const long double kPi = 3.141592653589793238462643383279502884L;

// An application with both plans allocated, as the builder sees it during
// creation; owns every table the builder made and releases it.
class TableApp {
public:
    // Keeps the pointer, not the handle, so the caller's cl_context variable must outlive this
    // object; the tests declare it first for that reason. calloc matters as well: the destructor
    // reads every upload's buffer handle, and untouched uploads must read as null.
    explicit TableApp(cl_context* context) {
        app_.configuration.contextRef = context;
        app_.configuration.twiddleTableMode = 1;
        app_.inversePlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
        app_.forwardPlan = static_cast<DirectionPlan*>(calloc(1, sizeof(DirectionPlan)));
    }
    ~TableApp() {
        for (DirectionPlan* plan : {app_.inversePlan, app_.forwardPlan}) {
            if (plan == nullptr) continue;
            for (auto& axis : plan->uploads)
                for (AxisUpload& u : axis) release(&u);
            for (auto& axis : plan->secondUploads)
                for (AxisUpload& u : axis) release(&u);
            release(&plan->extraUpload);
            free(plan);
        }
    }
    TransformApp* app() { return &app_; }
    TransformConfig& config() { return app_.configuration; }
    AxisUpload& upload(DirectionPlan* plan, int axis, int u = 0) { return plan->uploads[axis][u]; }
    // Resetting the count first lets a list replace an earlier one. Entries past the new count
    // keep their old values, so stageCount alone marks where the list ends.
    static void setStages(AxisUpload& up, std::initializer_list<int64_t> radices) {
        up.state.stageCount = 0;
        for (int64_t r : radices) up.state.stageRadix[up.state.stageCount++] = r;
    }

private:
    static void release(AxisUpload* u) {
        // A borrowed handle is the same cl_mem as its owner's, so releasing both would drop one
        // reference twice. The decision uses only this upload's own flag, which is why plans and
        // axes can be torn down in any order.
        if (u->twiddleBuffer != nullptr && !u->twiddleBufferBorrowed) clReleaseMemObject(u->twiddleBuffer);
    }
    TransformApp app_{};
};

size_t bufferBytes(cl_mem buffer) {
    size_t size = 0;
    clGetMemObjectInfo(buffer, CL_MEM_SIZE, sizeof size, &size, nullptr);
    return size;
}

template <class Real>
std::vector<Real> readBack(const OclTestEnv* env, cl_mem buffer) {
    // Real has to match the table's precision, since the element count is bytes divided by
    // sizeof(Real): a 128-byte single-precision table gives 32 floats, two per entry.
    std::vector<Real> v(bufferBytes(buffer) / sizeof(Real));
    // The blocking read (CL_TRUE) fills the vector before it is returned.
    clEnqueueReadBuffer(env->queue, buffer, CL_TRUE, 0, v.size() * sizeof(Real), v.data(), 0, nullptr, nullptr);
    return v;
}

struct EmptyRow {
    const char* precision;
    // Pointer to the configuration field that selects the precision; null leaves both flags at
    // zero, which means single.
    uint64_t TransformConfig::*flag;
    size_t bytes;
};

// One radix: no stage regions, and the buffer still holds one whole entry.
TEST(TwiddleTable, EmptyTableHoldsOneEntry) {
    SPEKT_REQUIRE_DEVICE(env);
    // One entry is a cosine and a sine: 2 * 4 = 8 bytes in single, 2 * 8 = 16 in double, and 4 * 8
    // = 32 in double-double, where each value has a high and a low part.
    const EmptyRow rows[] = {{"single", nullptr, 8},
                             {"double", &TransformConfig::precisionDouble, 16},
                             {"double-double", &TransformConfig::precisionDoubleDouble, 32}};
    for (const EmptyRow& row : rows) {
        cl_context context = env->context;
        TableApp t(&context);
        if (row.flag) t.config().*row.flag = 1;
        AxisUpload& up = t.upload(t.app()->inversePlan, 0);
        // The first stage needs no twiddles, so a lone radix 16 yields zero entries. OpenCL
        // refuses to create a buffer of size zero, hence the minimum of one entry.
        TableApp::setStages(up, {16});
        ASSERT_EQ(buildTwiddleTable(t.app(), t.app()->inversePlan, 0, 0, 1, 0), 0u) << row.precision;
        ASSERT_NE(up.twiddleBuffer, nullptr) << row.precision;
        EXPECT_EQ(bufferBytes(up.twiddleBuffer), row.bytes) << row.precision;
        EXPECT_EQ(up.state.twiddleBytes, static_cast<int64_t>(row.bytes)) << row.precision;
    }
}

TEST(TwiddleTable, SinglePrecisionContentsOnTheDevice) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TableApp t(&context);
    AxisUpload& up = t.upload(t.app()->inversePlan, 0);
    // Radix 4 after 8 owns two blocks of 8 entries, so 16 entries or 32 floats are expected.
    TableApp::setStages(up, {8, 4});
    ASSERT_EQ(buildTwiddleTable(t.app(), t.app()->inversePlan, 0, 0, 1, 0), 0u);
    std::vector<float> v = readBack<float>(env, up.twiddleBuffer);
    ASSERT_EQ(v.size(), 32u);
    for (int i = 0; i < 16; i++) {
        // Entries 0 to 7 are block 0 and 8 to 15 are block 1, which restarts its index at half the
        // angle step: i = 12 gives pi * 4 / 16 = pi / 4.
        const long double theta = i < 8 ? kPi * i / 8 : kPi * (i - 8) / 16;
        // 6e-8 is about one float step just below 1 (2^-24).
        EXPECT_NEAR(v[2 * i], static_cast<float>(cosl(theta)), 6e-8) << i;
        EXPECT_NEAR(v[2 * i + 1], static_cast<float>(sinl(theta)), 6e-8) << i;
    }
}

TEST(TwiddleTable, ComputedTwiddlesBuildNothing) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TableApp t(&context);
    // Mode -1 still returns success, so a null buffer is the only sign that no table exists.
    t.config().twiddleTableMode = -1;
    AxisUpload& up = t.upload(t.app()->inversePlan, 0);
    TableApp::setStages(up, {8, 4});
    EXPECT_EQ(buildTwiddleTable(t.app(), t.app()->inversePlan, 0, 0, 1, 0), 0u);
    EXPECT_EQ(up.twiddleBuffer, nullptr);
}

// The forward plan takes the inverse plan's table only when the two plans
// decomposed the axis alike; with stages 8,4 against 4,8 the layouts differ
// and a borrowed table would feed the forward kernel wrong twiddles.
TEST(TwiddleTable, ForwardPlanBorrowsOnlyAnEqualTable) {
    SPEKT_REQUIRE_DEVICE(env);
    struct Row {
        std::initializer_list<int64_t> inverse, forward;
        bool borrowed;
    };
    // The third row shows that a common prefix is not enough: 8,4 has 16 entries, while the extra
    // radix 2 after 32 adds one block of 32 for 48 in total. In the second row 4,8 needs 3 * 4 =
    // 12 entries against 16.
    const Row rows[] = {{{8, 4}, {8, 4}, true}, {{8, 4}, {4, 8}, false}, {{8, 4}, {8, 4, 2}, false}};
    for (const Row& row : rows) {
        cl_context context = env->context;
        TableApp t(&context);
        // Double precision lets the device contents be compared bit for bit with the host values
        // below, without a tolerance.
        t.config().precisionDouble = 1;
        AxisUpload& inv = t.upload(t.app()->inversePlan, 0);
        AxisUpload& fwd = t.upload(t.app()->forwardPlan, 0);
        TableApp::setStages(inv, row.inverse);
        TableApp::setStages(fwd, row.forward);
        ASSERT_EQ(buildTwiddleTable(t.app(), t.app()->inversePlan, 0, 0, 1, 0), 0u);
        ASSERT_EQ(buildTwiddleTable(t.app(), t.app()->forwardPlan, 0, 0, 0, 0), 0u);
        EXPECT_EQ(fwd.twiddleBuffer == inv.twiddleBuffer, row.borrowed);
        EXPECT_EQ(fwd.twiddleBufferBorrowed != 0, row.borrowed);
        EXPECT_EQ(inv.twiddleBufferBorrowed, 0u);
        // Whatever it holds, the forward kernel's buffer has its own layout.
        TwiddleOffsets offsets;
        // The call with a null output only fills the offsets; entryCount then sizes the vector for
        // the second call, which writes the values.
        computeTwiddleTable(&fwd.state, &offsets, nullptr);
        std::vector<double> want(2 * offsets.entryCount);
        computeTwiddleTable(&fwd.state, &offsets, want.data());
        std::vector<double> got = readBack<double>(env, fwd.twiddleBuffer);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got, want);
    }
}

// With forwardOnly there is no inverse plan to borrow from.
TEST(TwiddleTable, ForwardOnlyBuildsItsOwn) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TableApp t(&context);
    // TableApp allocates an inverse plan even here, but no table is ever built in it.
    t.config().forwardOnly = 1;
    AxisUpload& fwd = t.upload(t.app()->forwardPlan, 0);
    TableApp::setStages(fwd, {4, 4});
    ASSERT_EQ(buildTwiddleTable(t.app(), t.app()->forwardPlan, 0, 0, 0, 0), 0u);
    EXPECT_NE(fwd.twiddleBuffer, nullptr);
    EXPECT_EQ(fwd.twiddleBufferBorrowed, 0u);
}

// Later axes and the second chain of a Bluestein axis share equal tables too.
TEST(TwiddleTable, AxesAndChainsShareEqualTables) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TableApp t(&context);
    DirectionPlan* plan = t.app()->inversePlan;
    // 16,4 and 4,16 both multiply to 64 yet differ in layout: 2 * 16 = 32 entries against 4 * 4 =
    // 16. Equal length therefore does not make tables shareable.
    TableApp::setStages(t.upload(plan, 0), {16, 4});
    TableApp::setStages(t.upload(plan, 1), {4, 16});
    TableApp::setStages(t.upload(plan, 2), {4, 16});
    TableApp::setStages(t.upload(plan, 3), {16, 4});
    TableApp::setStages(plan->secondUploads[0][1], {2, 2});
    TableApp::setStages(plan->uploads[0][1], {2, 2});
    for (uint64_t a = 0; a < 4; a++) ASSERT_EQ(buildTwiddleTable(t.app(), plan, a, 0, 1, 0), 0u);
    ASSERT_EQ(buildTwiddleTable(t.app(), plan, 0, 1, 1, 0), 0u);
    // The last argument selects secondUploads instead of uploads. The first chain's upload 1 was
    // built one line earlier, so there is an equal table to borrow.
    ASSERT_EQ(buildTwiddleTable(t.app(), plan, 0, 1, 1, 1), 0u);
    EXPECT_EQ(t.upload(plan, 1).twiddleBufferBorrowed, 0u);  // differs from axis 0
    EXPECT_EQ(t.upload(plan, 2).twiddleBuffer, t.upload(plan, 1).twiddleBuffer);
    // Axis 3 matches axis 0 but not its neighbours 1 and 2, so the search has to reach past the
    // previous axis.
    EXPECT_EQ(t.upload(plan, 3).twiddleBuffer, t.upload(plan, 0).twiddleBuffer);
    EXPECT_EQ(plan->secondUploads[0][1].twiddleBuffer, plan->uploads[0][1].twiddleBuffer);
    EXPECT_EQ(plan->secondUploads[0][1].twiddleBufferBorrowed, 1u);
}

TEST(TwiddleTable, RealKernelTable) {
    SPEKT_REQUIRE_DEVICE(env);
    cl_context context = env->context;
    TableApp t(&context);
    // The real-transform table depends on the axis length, not on a stage list: length 16 gives 8
    // entries at angles 2 * pi * i / 16, which is 16 floats.
    t.config().axisLength[0] = 16;
    ASSERT_EQ(buildRealTwiddleTable(t.app(), t.app()->inversePlan, 1), 0u);
    ASSERT_EQ(buildRealTwiddleTable(t.app(), t.app()->forwardPlan, 0), 0u);
    AxisUpload& inv = t.app()->inversePlan->extraUpload;
    AxisUpload& fwd = t.app()->forwardPlan->extraUpload;
    EXPECT_EQ(fwd.twiddleBuffer, inv.twiddleBuffer);
    EXPECT_EQ(fwd.twiddleBufferBorrowed, 1u);
    std::vector<float> v = readBack<float>(env, inv.twiddleBuffer);
    ASSERT_EQ(v.size(), 16u);
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(v[2 * i], static_cast<float>(cosl(kPi * i / 8)), 6e-8);
        EXPECT_NEAR(v[2 * i + 1], static_cast<float>(sinl(kPi * i / 8)), 6e-8);
    }
}

// A context that cannot take the buffer gives 4001 and leaves nothing behind.
TEST(TwiddleTable, BufferFailureIsReported) {
    // A null context makes buffer creation fail without any device, so this test does not ask for
    // one.
    cl_context none = nullptr;
    TableApp t(&none);
    AxisUpload& up = t.upload(t.app()->inversePlan, 0);
    TableApp::setStages(up, {8, 4});
    EXPECT_EQ(buildTwiddleTable(t.app(), t.app()->inversePlan, 0, 0, 1, 0), 4001u);
    // The handle must stay null after the failure, because TableApp's destructor releases any
    // non-null buffer that is not marked as borrowed.
    EXPECT_EQ(up.twiddleBuffer, nullptr);
}

}  // namespace
