/*
 * Runs one cosine or sine system on the OpenCL device and measures its relative L2 errors against
 * FFTW's double-precision r2r transforms. The round creates an application over a single in-place
 * buffer, then uploads, dispatches and reads back for each direction, while the same reals go
 * through FFTW on the host. Each round also feeds a process-wide table of worst error-to-bound
 * ratios, printed when the process exits. The expectation function takes the errors a round
 * returned and turns them into GoogleTest checks.
 */
#include "real_to_real_harness.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "real_harness.h"

namespace {

// Types 2 and 3 are each other's inverse, so 5 - t swaps them (2 gives 3, 3 gives 2), while types
// 1 and 4 invert themselves. The type must be 1 to 4, since t - 1 indexes the tables unchecked.
fftw_r2r_kind kindOf(uint64_t type, bool sine, bool inverse) {
    static const fftw_r2r_kind kCosine[] = {FFTW_REDFT00, FFTW_REDFT10, FFTW_REDFT01, FFTW_REDFT11};
    static const fftw_r2r_kind kSine[] = {FFTW_RODFT00, FFTW_RODFT10, FFTW_RODFT01, FFTW_RODFT11};
    uint64_t t = type;
    if (inverse && (t == 2 || t == 3)) t = 5 - t;
    return sine ? kSine[t - 1] : kCosine[t - 1];
}

// FFTW's logical length of one axis: the round trip multiplies by it.
double logicalLength(uint64_t type, bool sine, uint64_t n) {
    // For n = 5, type 1 gives 12 for the sine and 8 for the cosine; the other types give 10.
    if (type == 1) return sine ? 2.0 * (n + 1) : 2.0 * (n - 1);
    return 2.0 * n;
}

// Double compute falls in the 4-byte case: only Storage::Double keeps 8-byte reals in the buffer.
uint64_t scalarBytesOf(Storage storage) {
    if (storage == Storage::Half) return 2;
    return storage == Storage::Double ? 8 : 4;
}

// Keyed by type, sine flag and storage. The destructor does the printing, and the storage number
// indexes kStorage, so those strings must follow the order of the Storage enumerators.
struct RatioTable {
    std::map<std::tuple<uint64_t, bool, int>, double> worst;
    ~RatioTable() {
        static const char* const kStorage[] = {"single", "double", "double compute", "half"};
        for (const auto& [key, ratio] : worst)
            std::printf("real-to-real %s type %llu %s: worst error / bound %.3f\n",
                        std::get<1>(key) ? "sine" : "cosine", static_cast<unsigned long long>(std::get<0>(key)),
                        kStorage[std::get<2>(key)], ratio);
    }
};

// The function-local static is built on first use and destroyed at normal process exit, which
// triggers the report; a process that notes nothing prints nothing.
RatioTable& ratioTable() {
    static RatioTable table;
    return table;
}

}  // namespace

std::string describe(const RealToRealSystem& s) {
    std::string text = std::string(s.sine ? "sine " : "cosine ") + std::to_string(s.type) + " " + describe(s.shape);
    if (s.localMemory) text += " local " + std::to_string(s.localMemory);
    if (s.twiddleTable) text += s.twiddleTable > 0 ? " table" : " computed";
    return text;
}

// The fixed arrays hold at most four axes. Batches lie one after another, each `points` reals long
// with stride 1.
std::vector<double> fftwRealToReal(const RealToRealSystem& s, const std::vector<double>& x, bool inverse) {
    const int rank = static_cast<int>(s.shape.dims);
    int n[4];
    fftw_r2r_kind kinds[4];
    for (int a = 0; a < rank; a++) {
        // FFTW's last dimension is the contiguous one.
        n[rank - 1 - a] = static_cast<int>(s.shape.lengths[a]);
        kinds[a] = kindOf(s.type, s.sine, inverse);
    }
    const int points = static_cast<int>(systemPoints(s.shape));
    std::vector<double> in(x), out(x.size());
    // The input is already filled when the plan is made, which needs FFTW_ESTIMATE: FFTW's
    // measuring planners overwrite the arrays.
    fftw_plan plan = fftw_plan_many_r2r(rank, n, static_cast<int>(s.shape.batch), in.data(), nullptr, 1, points,
                                        out.data(), nullptr, 1, points, kinds, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

// A failure to create the buffer or the application returns early with the code in `created` and
// the errors still at 0, so callers must check the codes before the errors.
RealToRealErrors runRealToRealRound(const RealToRealSystem& s, const ConfigTweak& tweak) {
    RealToRealErrors errors;
    const OclTestEnv* env = oclTestEnv();
    cl_device_id device = env->device;
    cl_context context = env->context;
    cl_command_queue queue = env->queue;
    const Storage storage = s.shape.storage;
    const uint64_t count = systemElements(s.shape);
    DeviceBuffer buffer;
    if (!buffer.create(context, count * scalarBytesOf(storage), storage)) {
        errors.created = kResultCreateBufferFailed;
        return errors;
    }
    TransformConfig config = baseConfig(s.shape, &device, &context, &buffer);
    if (s.sine) config.sineTransformType = s.type;
    else config.cosineTransformType = s.type;
    config.localMemorySize = s.localMemory;
    config.twiddleTableMode = s.twiddleTable;
    config.forwardOnly = s.forwardOnly;
    // The tweak comes after the system's own settings, so it can override them, and before the
    // normalizeInverse test below, which therefore sees its choice.
    if (tweak) tweak(config);
    TransformApp app{};
    errors.created = createTransformApp(&app, config);
    if (errors.created != kResultSuccess) return errors;
    // Copied out of the plan now because the application is destroyed before the errors are
    // returned.
    for (uint64_t a = 0; a < s.shape.dims; a++) {
        errors.uploads[a] = app.forwardPlan->uploadCount[a];
        errors.bluestein[a] = app.usesBluestein[a] != 0;
    }
    errors.packed = app.forwardPlan->uploads[0][0].state.r2cPackingHere != 0;

    // The reals as the storage keeps them, so that the reference transforms the same values.
    std::vector<double> x = randomReals(count, static_cast<uint32_t>(count * 7 + s.type));
    // Without this rounding, the reference would transform values the half-precision buffer cannot
    // hold, and the input's rounding would count as transform error.
    if (storage == Storage::Half)
        for (double& v : x) v = halfValue(halfBits(static_cast<float>(v)));
    DispatchArgs args{};
    args.queue = &queue;
    // Every run uploads its input afresh, as the in-place dispatch overwrites the buffer. After a
    // failed dispatch the later runs do nothing and return an empty vector, so the first failure
    // code is kept.
    auto run = [&](int direction, const std::vector<double>& in) {
        std::vector<double> out;
        if (errors.dispatched != kResultSuccess || !writeScalars(queue, buffer.mem, in, storage)) return out;
        errors.dispatched = dispatchTransform(&app, direction, &args);
        clFinish(queue);
        if (errors.dispatched == kResultSuccess) out = readScalars(queue, buffer.mem, count, storage);
        return out;
    };
    std::vector<double> forward = run(kForward, x);
    errors.forward = relativeL2(forward, fftwRealToReal(s, x, false));
    if (!s.forwardOnly) {
        // The scale stays 1 for an unnormalised inverse, else it becomes one over the product of
        // the logical lengths. For type 2 on 4 by 3 the product is 8 * 6 = 48, so the round trip
        // must give 48x, or x itself when normalised.
        double scale = 1.0;
        for (uint64_t a = 0; a < s.shape.dims; a++) {
            double n = logicalLength(s.type, s.sine, s.shape.lengths[a]);
            scale *= config.normalizeInverse ? 1.0 / n : 1.0;
        }
        std::vector<double> inverse = fftwRealToReal(s, x, true);
        for (double& v : inverse) v *= scale;
        // The inverse is fed x rather than the forward result, so its error is measured apart from
        // the forward one.
        errors.inverse = relativeL2(run(kInverse, x), inverse);
        double product = 1.0;
        for (uint64_t a = 0; a < s.shape.dims; a++) product *= logicalLength(s.type, s.sine, s.shape.lengths[a]);
        std::vector<double> back(x);
        for (double& v : back) v *= product * scale;
        errors.roundTrip = relativeL2(run(kInverse, forward), back);
    }
    destroyTransformApp(&app);
    // With forwardOnly the two inverse errors remain 0, and the worst is the forward error.
    double worst = std::max(errors.forward, std::max(errors.inverse, errors.roundTrip));
    noteError(storage, worst);
    noteRealToRealRatio(s, worst / transformErrorBound(s.shape));
    return errors;
}

void noteRealToRealRatio(const RealToRealSystem& s, double ratio) {
    // A new key starts at 0, so the first ratio noted replaces it.
    double& worst = ratioTable().worst[{s.type, s.sine, static_cast<int>(s.shape.storage)}];
    worst = std::max(worst, ratio);
}

// The ASSERT lines leave this function on a failed creation or dispatch, before errors that mean
// nothing are compared.
void expectRealToRealWithinBound(const RealToRealSystem& s, const RealToRealErrors& e) {
    ASSERT_EQ(e.created, kResultSuccess) << describe(s);
    ASSERT_EQ(e.dispatched, kResultSuccess) << describe(s);
    const double bound = transformErrorBound(s.shape);
    EXPECT_LE(e.forward, bound) << describe(s) << " forward";
    EXPECT_LE(e.inverse, bound) << describe(s) << " inverse";
    EXPECT_LE(e.roundTrip, bound) << describe(s) << " round trip";
}
