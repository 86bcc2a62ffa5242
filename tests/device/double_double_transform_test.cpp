// Double-double transforms against FFTW's quadruple-precision interface: a table of systems,
// forward and inverse, within the shared bound of the precision the result is stored in
// (2^-104 for double-double storage, double for double-double compute with double storage).
// The same transforms with the low parts of the twiddle tables zeroed must miss that bound:
// it tells a real double-double transform from one only as accurate as double.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "device_harness.h"

using namespace spekt::internal;

namespace {

using Quad = __float128;

// Complex values as interleaved (re, im) quads, the layout of fftwq_complex.
using QuadVector = std::vector<Quad>;

enum class DoubleDoubleMode { Full, Compute };

struct QuadCase {
    DeviceSystem system;  // the storage field is not used
    DoubleDoubleMode mode;
    bool normalize;
    uint64_t localMemory = 0;  // fixes how the axes are split (0: the device's own)
    uint64_t kernels = 1;      // kernels of the longest axis
    uint32_t algorithms = 0;   // kUses* bits the plan must use
};

uint64_t elementBytes(DoubleDoubleMode mode) { return mode == DoubleDoubleMode::Full ? 32 : 16; }

StoredPrecision storedOf(DoubleDoubleMode mode) {
    return mode == DoubleDoubleMode::Full ? StoredPrecision::DoubleDouble : StoredPrecision::Double;
}

// A value exact in double-double (two 53-bit halves) or, for double storage, in double.
QuadVector quadSignal(uint64_t count, uint32_t seed, DoubleDoubleMode mode) {
    const std::vector<Complex> high = randomSignal(count, seed);
    const std::vector<Complex> low = randomSignal(count, seed + 1);
    QuadVector v(2 * count);
    const Quad lowScale = mode == DoubleDoubleMode::Full ? 0x1p-60 : 0;
    for (uint64_t i = 0; i < count; i++) {
        v[2 * i] = static_cast<Quad>(high[i].real()) + lowScale * static_cast<Quad>(low[i].real());
        v[2 * i + 1] = static_cast<Quad>(high[i].imag()) + lowScale * static_cast<Quad>(low[i].imag());
    }
    return v;
}

QuadVector quadReference(const DeviceSystem& s, const QuadVector& in, int direction) {
    QuadVector work(in), out(in.size());
    fftwq_iodim dims[4];
    int stride = 1;
    for (uint64_t a = 0; a < s.dims; a++) {
        // FFTW lists dimensions slowest first; the library's axis 0 is the contiguous one.
        dims[s.dims - 1 - a] = fftwq_iodim{static_cast<int>(s.lengths[a]), stride, stride};
        stride *= static_cast<int>(s.lengths[a]);
    }
    fftwq_iodim batch{static_cast<int>(s.batch), stride, stride};
    fftwq_plan plan = fftwq_plan_guru_dft(static_cast<int>(s.dims), dims, 1, &batch,
                                          reinterpret_cast<fftwq_complex*>(work.data()),
                                          reinterpret_cast<fftwq_complex*>(out.data()),
                                          direction < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftwq_execute(plan);
    fftwq_destroy_plan(plan);
    return out;
}

double quadRelativeL2(const QuadVector& a, const QuadVector& b) {
    if (a.size() != b.size()) return INFINITY;
    Quad diff = 0, norm = 0;
    for (size_t i = 0; i < a.size(); i++) {
        diff += (a[i] - b[i]) * (a[i] - b[i]);
        norm += b[i] * b[i];
    }
    return norm > 0 ? std::sqrt(static_cast<double>(diff / norm)) : std::sqrt(static_cast<double>(diff));
}

// Device layout: double-double stores (re.hi, re.lo, im.hi, im.lo), double stores (re, im).
std::vector<double> pack(const QuadVector& v, DoubleDoubleMode mode) {
    std::vector<double> raw;
    for (Quad x : v) {
        const double high = static_cast<double>(x);
        raw.push_back(high);
        if (mode == DoubleDoubleMode::Full) raw.push_back(static_cast<double>(x - high));
    }
    return raw;
}

QuadVector unpack(const std::vector<double>& raw, DoubleDoubleMode mode) {
    QuadVector v;
    const size_t step = mode == DoubleDoubleMode::Full ? 2 : 1;
    for (size_t i = 0; i + step <= raw.size(); i += step)
        v.push_back(static_cast<Quad>(raw[i]) + (step == 2 ? static_cast<Quad>(raw[i + 1]) : 0));
    return v;
}

// Zeroes the low parts (every second double) of every twiddle table of a plan.
void zeroTableLowParts(cl_command_queue queue, DirectionPlan* plan) {
    for (uint64_t a = 0; plan != nullptr && a < 4; a++)
        for (uint64_t u = 0; u < plan->uploadCount[a]; u++) {
            AxisUpload& upload = plan->uploads[a][u];
            if (upload.twiddleBuffer == nullptr) continue;
            std::vector<double> table(static_cast<size_t>(upload.state.twiddleBytes) / sizeof(double));
            const size_t bytes = table.size() * sizeof(double);
            clEnqueueReadBuffer(queue, upload.twiddleBuffer, CL_TRUE, 0, bytes, table.data(), 0, nullptr, nullptr);
            for (size_t i = 1; i < table.size(); i += 2) table[i] = 0.0;
            clEnqueueWriteBuffer(queue, upload.twiddleBuffer, CL_TRUE, 0, bytes, table.data(), 0, nullptr, nullptr);
        }
}

struct QuadRound {
    ResultCode created = -1;
    ResultCode dispatched = -1;
    double forward = INFINITY;
    double inverse = INFINITY;
    uint64_t kernels = 0;
    uint32_t algorithms = 0;
};

uint64_t longestAxisKernels(const TransformApp& app) {
    uint64_t most = 0;
    for (const DirectionPlan* plan : {app.forwardPlan, app.inversePlan})
        for (uint64_t a = 0; plan != nullptr && a < 4; a++) most = std::max(most, plan->uploadCount[a]);
    return most;
}

bool writeValues(cl_command_queue queue, cl_mem mem, const QuadVector& v, DoubleDoubleMode mode) {
    std::vector<double> raw = pack(v, mode);
    return clEnqueueWriteBuffer(queue, mem, CL_TRUE, 0, raw.size() * sizeof(double), raw.data(), 0, nullptr,
                                nullptr) == CL_SUCCESS;
}

QuadVector readValues(cl_command_queue queue, cl_mem mem, uint64_t count, DoubleDoubleMode mode) {
    std::vector<double> raw(count * elementBytes(mode) / sizeof(double));
    if (clEnqueueReadBuffer(queue, mem, CL_TRUE, 0, raw.size() * sizeof(double), raw.data(), 0, nullptr,
                            nullptr) != CL_SUCCESS)
        return {};
    return unpack(raw, mode);
}

// One forward and one inverse transform through the library; the inverse starts from the
// exact spectrum, so its error is its own.
QuadRound runQuadRound(const QuadCase& c, bool zeroLowParts) {
    QuadRound round;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const uint64_t count = systemElements(c.system);
    DeviceBuffer buffer;
    if (!buffer.create(context, count * elementBytes(c.mode), Storage::Double)) return round;
    TransformConfig config = baseConfig(c.system, &device, &context, &buffer);
    config.precisionDouble = 0;
    config.precisionDoubleDouble = c.mode == DoubleDoubleMode::Full;
    config.precisionDoubleDoubleCompute = c.mode == DoubleDoubleMode::Compute;
    config.normalizeInverse = c.normalize;
    config.localMemorySize = c.localMemory;
    TransformApp app{};
    round.created = createTransformApp(&app, config);
    if (round.created != kResultSuccess) return round;
    round.kernels = longestAxisKernels(app);
    round.algorithms = algorithmsOf(app);
    if (zeroLowParts) {
        zeroTableLowParts(queue, app.forwardPlan);
        zeroTableLowParts(queue, app.inversePlan);
    }
    const QuadVector input = quadSignal(count, static_cast<uint32_t>(count * 5 + c.system.dims), c.mode);
    QuadVector spectrum = quadReference(c.system, input, -1);
    DispatchArgs args{};
    args.queue = &queue;
    writeValues(queue, buffer.mem, input, c.mode);
    round.dispatched = dispatchTransform(&app, kForward, &args);
    clFinish(queue);
    if (round.dispatched == kResultSuccess) round.forward = quadRelativeL2(readValues(queue, buffer.mem, count, c.mode), spectrum);
    // The stored spectrum is what the inverse reads; so is its reference.
    spectrum = unpack(pack(spectrum, c.mode), c.mode);
    QuadVector back = quadReference(c.system, spectrum, 1);
    if (c.normalize)
        for (Quad& v : back) v /= static_cast<Quad>(systemPoints(c.system));
    writeValues(queue, buffer.mem, spectrum, c.mode);
    if (round.dispatched == kResultSuccess) round.dispatched = dispatchTransform(&app, kInverse, &args);
    clFinish(queue);
    if (round.dispatched == kResultSuccess) round.inverse = quadRelativeL2(readValues(queue, buffer.mem, count, c.mode), back);
    destroyTransformApp(&app);
    return round;
}

constexpr DoubleDoubleMode F = DoubleDoubleMode::Full;
constexpr DoubleDoubleMode C = DoubleDoubleMode::Compute;
constexpr Storage X = Storage::Double;  // the precision flags are set by the mode

// Radix lengths that fit one kernel: every direct radix alone (the butterfly constants), their
// products (the twiddle tables), batched and not, 2-D and 3-D.
const QuadCase kCases[] = {
    {{1, {2}, 1, X}, F, false},       {{1, {3}, 3, X}, F, false},     {{1, {4}, 1, X}, F, true},
    {{1, {5}, 2, X}, F, false},       {{1, {6}, 1, X}, F, false},     {{1, {7}, 1, X}, F, false},
    {{1, {8}, 1, X}, F, true},        {{1, {9}, 1, X}, F, false},     {{1, {10}, 1, X}, F, false},
    {{1, {12}, 1, X}, F, false},      {{1, {14}, 1, X}, F, false},    {{1, {15}, 1, X}, F, false},
    {{1, {16}, 2, X}, F, false},      {{1, {32}, 1, X}, F, false},    {{1, {60}, 1, X}, F, false},
    {{1, {243}, 1, X}, F, false},     {{1, {1024}, 2, X}, F, false},  {{1, {384}, 1, X}, F, true},
    {{2, {16, 12}, 1, X}, F, false},  {{2, {8, 35}, 2, X}, F, true},  {{3, {8, 6, 5}, 1, X}, F, false},
    {{1, {16}, 1, X}, C, false},      {{1, {7}, 1, X}, C, true},      {{1, {210}, 2, X}, C, false},
    // Axes split over several kernels: the twiddles between the kernels.
    {{1, {4096}, 1, X}, F, false, 16384, 2},
    {{1, {4096}, 2, X}, C, true, 16384, 2},
    {{1, {8192}, 1, X}, F, true, 2048, 3},
    {{1, {3375}, 1, X}, F, false, 4096, 3},
    {{2, {4, 2048}, 1, X}, F, false, 8192, 2},
    {{2, {2048, 6}, 1, X}, C, true, 8192, 2},
};

std::string quadCaseName(const ::testing::TestParamInfo<QuadCase>& info) {
    std::string name = describe(info.param.system);
    name = name.substr(0, name.find(" double"));
    name += info.param.mode == F ? " full" : " compute";
    if (info.param.normalize) name += " normalized";
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

void PrintTo(const QuadCase& c, std::ostream* os) { *os << quadCaseName({c, 0}); }

double boundOf(const QuadCase& c) { return transformErrorBound(storedOf(c.mode), systemPoints(c.system)); }

class DoubleDoubleTable : public ::testing::TestWithParam<QuadCase> {};

TEST_P(DoubleDoubleTable, MatchesQuadFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    const QuadCase& c = GetParam();
    QuadRound r = runQuadRound(c, false);
    ASSERT_EQ(r.created, kResultSuccess);
    ASSERT_EQ(r.dispatched, kResultSuccess);
    EXPECT_EQ(r.kernels, c.kernels);
    EXPECT_EQ(r.algorithms, c.algorithms);
    EXPECT_LE(r.forward, boundOf(c));
    EXPECT_LE(r.inverse, boundOf(c));
}

INSTANTIATE_TEST_SUITE_P(Systems, DoubleDoubleTable, ::testing::ValuesIn(kCases), quadCaseName);

// With the tables' low parts zeroed a transform is only as accurate as double: many times
// the double-double bound.
TEST(DoubleDoubleLowParts, ZeroedTableLowPartsMissTheBound) {
    SPEKT_REQUIRE_DEVICE(env);
    for (const QuadCase& c : {QuadCase{{1, {1024}, 1, X}, F, false}, QuadCase{{1, {243}, 1, X}, F, true},
                              QuadCase{{1, {4096}, 1, X}, F, false, 16384, 2}}) {
        QuadRound r = runQuadRound(c, true);
        ASSERT_EQ(r.created, kResultSuccess);
        ASSERT_EQ(r.dispatched, kResultSuccess);
        EXPECT_GT(r.forward, 1000 * boundOf(c)) << describe(c.system);
        EXPECT_GT(r.inverse, 1000 * boundOf(c)) << describe(c.system);
    }
}

}  // namespace
