// The benchmark samples: the members' records and the template they all run.
#include "sample_benchmark.h"

#include <cstdlib>
#include <cstring>

#include "core/vendor_ids.h"
#include "half_float.h"
#include "sample_inputs.h"
#include "sample_run.h"
#include "timing.h"

namespace {

constexpr double kTwelveGiB = 3.0 * 4294967296.0;  // 3 * 2^32 bytes
constexpr double kFourGiB = 4294967296.0;          // 2^32 bytes
constexpr uint64_t kSingleBudget = 1ull << 27;     // elements of the 1-D lists
// Half the single budget: 2^26 complex doubles of 16 bytes take the same 1 GiB as 2^27 complex
// singles of 8 bytes.
constexpr uint64_t kDoubleBudget = 1ull << 26;
constexpr uint64_t kWideCoalescingBelow = 1ull << 25;  // half on Intel: 128 bytes below this length
constexpr uint64_t kWideCoalescing = 128;
constexpr uint64_t kNarrowCoalescing = 64;

BenchmarkList batchedSingleSystems() { return powerOfTwoSystems(4096, 25, kSingleBudget); }
BenchmarkList batchedDoubleSystems() { return powerOfTwoSystems(2048, 23, kDoubleBudget); }
BenchmarkList batchedHalfSystems() { return powerOfTwoSystems(4096, 24, kSingleBudget); }
BenchmarkList sweepSingleSystems() { return sweepSystems(kSingleBudget); }
BenchmarkList sweepDoubleSystems() { return sweepSystems(kDoubleBudget); }

// Everything one member's run of its list needs besides the system.
struct BenchmarkContext {
    GpuSession* session;
    SampleOutput out;
    const BenchmarkSample* sample;
    // One block shared by all systems and runs, null until allocated; runBenchmarkSystems owns and
    // frees it.
    const void* host;
    // Must be filled by queryVendor before the first system, since the coalescing setting and the
    // iteration count depend on it.
    uint64_t vendorId;
};

// Elements of a single transform; callers multiply by the batch count themselves.
uint64_t elementsOf(const BenchmarkSystem& s) { return s.length[0] * s.length[1] * s.length[2]; }

void applySettings(uint64_t settings, uint64_t vendorId, const BenchmarkSystem& s, TransformConfig* c) {
    if (settings & kZeroPadUpperHalf)
        for (int a = 0; a < 3; a++) {
            c->zeroPadAxis[a] = 1;
            // Pads from the rounded-up middle to the end: length 8 gives 4 to 8, length 5 gives 3
            // to 5. An unused axis of length 1 gives 1 to 1, an empty range, so the loop can set
            // all three axes without looking at the dimension count.
            c->zeroPadStart[a] = (s.length[a] + 1) / 2;
            c->zeroPadEnd[a] = s.length[a];
        }
    if (settings & kKeepUploadOrder) c->keepUploadOrder = 1;
    // Needs both the member's flag and an Intel device; otherwise coalescingBytes keeps the zero
    // from benchmarkSystemConfig.
    if ((settings & kIntelHalfCoalescing) && vendorId == spekt::internal::kVendorIdIntel)
        c->coalescingBytes = s.length[0] < kWideCoalescingBelow ? kWideCoalescing : kNarrowCoalescing;
}

// One timed run j: run 0 compiles and saves the image file, runs 1 and 2 load it. Each run
// launches both directions once before its timed pairs.
ResultCode timeRun(const BenchmarkContext& ctx, const BenchmarkSystem& s, int j, BenchmarkSystemResult* r) {
    TransformConfig config = benchmarkSystemConfig(ctx.session, *ctx.sample, s, ctx.vendorId);
    // A load needs the file that run 0 wrote for this same system, so the runs must stay in order.
    config.saveImage = j == 0;
    config.loadImage = j != 0;
    // Zeroed because the release below also follows a failed creation; whatever createSampleRun
    // did not reach is then zero.
    SampleRun run = {};
    run.bufferBytes = r->bufferBytes;
    ResultCode code = createSampleRun(ctx.session, config, ctx.host, kBenchmarkImageFile, &run);
    r->loadedImageBytes[j] = run.loadedImageBytes;
    if (code == kResultSuccess && j == 0) r->savedImageBytes = run.app.imageBytes;
    DispatchArgs args = {};
    // Each step runs only while `code` is success, so the first failure falls through to the
    // release. Launching here, ahead of the timed pairs, keeps the cost of the first launches out
    // of r->times.
    if (code == kResultSuccess) code = launchEachDirectionOnce(ctx.session, &run.app, &args);
    if (code == kResultSuccess) {
        // The arguments do not depend on j, so the runs of one system are timed under the same
        // conditions.
        r->iterations = benchmarkIterations(ctx.sample->member->iterationBytes, r->bufferBytes, ctx.vendorId);
        code = timeTransformPairs(ctx.session, &run.app, &args, r->iterations, &r->times[j]);
    }
    if (code == kResultSuccess) r->kernelPasses = kernelPassesPerPair(&run.app, s.dimensions);
    releaseSampleRun(&run);
    return code;
}

BenchmarkSystemResult runSystem(const BenchmarkContext& ctx, const BenchmarkSystem& s) {
    BenchmarkSystemResult r = {};
    r.bufferBytes = benchmarkBufferBytes(*ctx.sample->member, s);
    // The zeroed result starts with the success code, which lets the loop begin, and the first
    // failing run ends it. After a failed run 0, the later runs therefore cannot load an image
    // that an earlier system left in the file.
    for (int j = 0; j < kTimedRuns && r.code == kResultSuccess; j++) r.code = timeRun(ctx, s, j, &r);
    return r;
}

// The host input of the whole list, as large as its largest buffer.
void* allocateHostInput(const BenchmarkMember& member, const BenchmarkSystem* systems, size_t count) {
    // The floor of 8 bytes holds one double and keeps malloc from being asked for zero bytes,
    // where a null answer would look like a failed allocation.
    uint64_t bytes = 8;
    for (size_t i = 0; i < count; i++) {
        uint64_t b = benchmarkBufferBytes(member, systems[i]);
        if (b > bytes) bytes = b;
    }
    void* host = malloc(bytes);
    if (host == nullptr) return nullptr;
    if (member.input == BenchmarkInput::Singles) fillRandomSingles(static_cast<float*>(host), bytes / 4);
    if (member.input == BenchmarkInput::Doubles) fillRandomDoubles(static_cast<double*>(host), bytes / 8);
    if (member.input == BenchmarkInput::HalvesFromSingles) {
        uint16_t* halves = static_cast<uint16_t*>(host);
        // Draws and rounds one single at a time, so no second, float-sized block is needed.
        for (uint64_t i = 0; i < bytes / 2; i++) halves[i] = floatToHalf(randomSingle());
    }
    return host;
}

void reportFailure(SampleOutput out, const BenchmarkMember& member, const BenchmarkSystem& s, bool warmUp,
                   ResultCode code) {
    char label[kBenchmarkLabelBytes];
    benchmarkSystemLabel(member.line, s, label, sizeof(label));
    // strncat's bound counts appended characters without the terminator, hence the extra - 1; a
    // label that is nearly full gets a shortened suffix instead of an overflow.
    if (warmUp) strncat(label, " (warm-up)", sizeof(label) - strlen(label) - 1);
    printSystemFailure(out, label, code);
}

ResultCode queryVendor(GpuSession* session, uint64_t* vendorId) {
    // OpenCL returns this property as a cl_uint, so it is read into one and then widened. On
    // failure *vendorId is left as it was.
    cl_uint vendor = 0;
    if (clGetDeviceInfo(session->device, CL_DEVICE_VENDOR_ID, sizeof(vendor), &vendor, nullptr) != CL_SUCCESS)
        return kResultConfigDeviceInfoFailed;
    *vendorId = vendor;
    return kResultSuccess;
}

}  // namespace

void printBenchmarkHeader(SampleOutput out, const BenchmarkSample& sample) {
    typedef unsigned long long ull;
    // The transform type belongs to the sample, not the member, so it is put in here; this is why
    // the cosine members' titles lack the "Spekt FFT + iFFT" beginning that the others carry.
    if (sample.member->kind == BenchmarkKind::Cosine) {
        printResultLine(out.fileOutput, out.resultFile, "%llu - Spekt FFT + iFFT R2R DCT-%llu %s\n", (ull)sample.number,
                        (ull)sample.cosineType, sample.member->title);
        return;
    }
    printResultLine(out.fileOutput, out.resultFile, "%llu - %s\n", (ull)sample.number, sample.member->title);
}

// These records are filled by position, so their values must follow the field order of
// BenchmarkMember. The system list is given as a function, so it is built when a sample runs and
// not at program start.
const BenchmarkMember kBenchmarkBatchedSingle = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in single precision", kSampleSingle, BenchmarkKind::Complex,
    BenchmarkInput::Singles, batchedSingleSystems, kTwelveGiB, 1, BenchmarkLine::Batched1D, 0};
const BenchmarkMember kBenchmarkBatchedDouble = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in double precision LUT", kSampleDouble, BenchmarkKind::Complex,
    BenchmarkInput::Doubles, batchedDoubleSystems, kFourGiB, 4 * 0.125, BenchmarkLine::Batched1D, 0};
const BenchmarkMember kBenchmarkBatchedHalf = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in half precision", kSampleHalf, BenchmarkKind::Complex,
    BenchmarkInput::HalvesFromSingles, batchedHalfSystems, kFourGiB, 4 * 0.5, BenchmarkLine::Batched1D,
    kIntelHalfCoalescing};
const BenchmarkMember kBenchmarkMultidimensional = {
    "Spekt FFT + iFFT C2C multidimensional benchmark in single precision", kSampleSingle, BenchmarkKind::Complex,
    BenchmarkInput::Singles, tableASystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
// Differs from kBenchmarkMultidimensional only in title and setting, so both run the same systems
// and their lines can be compared one to one.
const BenchmarkMember kBenchmarkZeroPadding = {
    "Spekt FFT + iFFT C2C multidimensional benchmark in single precision, native zeropadding", kSampleSingle,
    BenchmarkKind::Complex, BenchmarkInput::Singles, tableASystems, kFourGiB, 1, BenchmarkLine::Multidimensional,
    kZeroPadUpperHalf};
// The counterpart of kBenchmarkBatchedSingle: same list and iteration bytes, with the upload order
// kept.
const BenchmarkMember kBenchmarkKeepUploadOrder = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in single precision, no reshuffling", kSampleSingle,
    BenchmarkKind::Complex, BenchmarkInput::Singles, batchedSingleSystems, kTwelveGiB, 1, BenchmarkLine::Batched1D,
    kKeepUploadOrder};
const BenchmarkMember kBenchmarkRealToComplex = {
    "Spekt FFT + iFFT R2C/C2R benchmark", kSampleSingle, BenchmarkKind::RealToComplex, BenchmarkInput::Singles,
    tableBSystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
const BenchmarkMember kBenchmarkBluesteinSingle = {
    "Spekt FFT + iFFT C2C Bluestein benchmark in single precision", kSampleSingle, BenchmarkKind::Complex,
    BenchmarkInput::Singles, tableCSystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
// Runs the same table as the single-precision Bluestein member, so each system's buffer is twice
// as large.
const BenchmarkMember kBenchmarkBluesteinDouble = {
    "Spekt FFT + iFFT C2C Bluestein benchmark in double precision", kSampleDouble, BenchmarkKind::Complex,
    BenchmarkInput::Doubles, tableCSystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
const BenchmarkMember kBenchmarkCosineSingle = {
    "multidimensional benchmark in single precision", kSampleSingle, BenchmarkKind::Cosine, BenchmarkInput::Singles,
    tableDSystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
const BenchmarkMember kBenchmarkCosineDouble = {
    "multidimensional benchmark in double precision", kSampleDouble, BenchmarkKind::Cosine, BenchmarkInput::Doubles,
    tableESystems, kFourGiB, 1, BenchmarkLine::Multidimensional, 0};
const BenchmarkMember kBenchmarkSweepSingle = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in single precision: all supported systems from 2 to 4096",
    kSampleSingle, BenchmarkKind::Complex, BenchmarkInput::Singles, sweepSingleSystems, kTwelveGiB, 1,
    BenchmarkLine::Sweep1D, 0};
const BenchmarkMember kBenchmarkSweepDouble = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in double precision: all supported systems from 2 to 4096",
    kSampleDouble, BenchmarkKind::Complex, BenchmarkInput::Doubles, sweepDoubleSystems, kFourGiB, 4 * 0.125,
    BenchmarkLine::Sweep1D, 0};
const BenchmarkMember kBenchmarkSweepHalf = {
    "Spekt FFT + iFFT C2C benchmark 1D batched in half precision: all supported systems from 2 to 4096",
    kSampleHalf, BenchmarkKind::Complex, BenchmarkInput::Singles, sweepSingleSystems, kTwelveGiB, 4 * 0.5,
    BenchmarkLine::Sweep1D, 0};
const BenchmarkMember kBenchmarkSweepCubes = {
    "Spekt FFT + iFFT C2C multidimensional benchmark in single precision: all supported cubes from 2 to 512",
    kSampleSingle, BenchmarkKind::Complex, BenchmarkInput::Singles, cubeSystems, kTwelveGiB, 1,
    BenchmarkLine::SweepCubes, 0};

// Describes one system for one member. The image flags are left at zero here, and timeRun sets
// them for each run.
TransformConfig benchmarkSystemConfig(GpuSession* session, const BenchmarkSample& sample, const BenchmarkSystem& s,
                                      uint64_t vendorId) {
    const BenchmarkMember& member = *sample.member;
    TransformConfig c;
    // Fields not assigned below must read as zero: realToComplex and cosineTransformType are set
    // only for their own kinds, and applySettings writes only what the member's flags ask for.
    memset(&c, 0, sizeof(c));
    c.dimensionCount = s.dimensions;
    for (int a = 0; a < 3; a++) c.axisLength[a] = s.length[a];
    c.batchCount = s.batch;
    // These point into the session, so it must outlive the configuration.
    c.deviceRef = &session->device;
    c.contextRef = &session->context;
    setSamplePrecision(&c, member.precision);
    if (member.kind == BenchmarkKind::RealToComplex) c.realToComplex = 1;
    if (member.kind == BenchmarkKind::Cosine) c.cosineTransformType = sample.cosineType;
    applySettings(member.settings, vendorId, s, &c);
    return c;
}

// Bytes of one system's buffer over all batches. A real transform stores X / 2 + 1 complex
// elements per row: 8 x 8 in single precision, at 8 bytes each, takes 5 * 8 * 8 = 320 bytes, where
// the complex kind takes 512. Cosine data is real, so each element needs half a complex one.
uint64_t benchmarkBufferBytes(const BenchmarkMember& member, const BenchmarkSystem& s) {
    uint64_t complexBytes = complexElementBytes(member.precision);
    switch (member.kind) {
        case BenchmarkKind::RealToComplex:
            return (s.length[0] / 2 + 1) * s.length[1] * s.length[2] * s.batch * complexBytes;
        case BenchmarkKind::Cosine: return elementsOf(s) * s.batch * (complexBytes / 2);
        case BenchmarkKind::Complex: break;
    }
    return elementsOf(s) * s.batch * complexBytes;
}

// Runs the systems in order and treats the first as a warm-up: its success is neither printed nor
// scored, and its failure ends the sample. A later failure is reported and counted, and the loop
// goes on. `results` may be null; otherwise it needs room for `count` entries, and those after a
// failed warm-up are not written.
ResultCode runBenchmarkSystems(GpuSession* session, SampleOutput out, const BenchmarkSample& sample,
                               const BenchmarkSystem* systems, size_t count, BenchmarkSystemResult* results) {
    printBenchmarkHeader(out, sample);
    BenchmarkContext ctx = {session, out, &sample, nullptr, 0};
    ResultCode status = queryVendor(session, &ctx.vendorId);
    // Returning here leaks nothing, because the host block is allocated only afterwards.
    if (status != kResultSuccess) return status;
    void* host = allocateHostInput(*sample.member, systems, count);
    if (host == nullptr) return kResultAllocationFailed;
    ctx.host = host;
    double scoreSum = 0;
    uint64_t failed = 0;
    for (size_t i = 0; i < count; i++) {
        BenchmarkSystemResult r = runSystem(ctx, systems[i]);
        if (results != nullptr) results[i] = r;
        status = keepSampleStatus(status, r.code);
        if (r.code != kResultSuccess) reportFailure(out, *sample.member, systems[i], i == 0, r.code);
        if (r.code != kResultSuccess && i == 0) break;  // the member's kind, precision or settings are refused
        if (r.code != kResultSuccess) failed++;
        // A failed system has no complete timings, so it must not reach the result line or the
        // score.
        if (r.code != kResultSuccess || i == 0) continue;
        printBenchmarkLine(out, *sample.member, systems[i], r);
        scoreSum += benchmarkFigures(*sample.member, r).scoreTerm;
    }
    free(host);
    // `failed` leaves out the warm-up, so a bad status with no counted failure means that the
    // warm-up itself failed and there is nothing to score.
    bool warmUpFailed = count > 0 && status != kResultSuccess && failed == 0;
    // The warm-up is taken off the count, and the test for count > 0 keeps count - 1 from wrapping
    // round. With 5 systems of which one fails after the warm-up, this passes 4 and 1, and
    // scoreSum holds 3 terms.
    if (count > 0 && !warmUpFailed) printBenchmarkScore(out, scoreSum, count - 1, failed);
    return status;
}

// Builds the member's list and keeps it alive during the run, which works on a plain pointer into
// it. The per-system results are not collected, only printed.
ResultCode runBenchmarkSample(GpuSession* session, SampleOutput out, const BenchmarkSample& sample) {
    BenchmarkList systems = sample.member->systems();
    return runBenchmarkSystems(session, out, sample, systems.data(), systems.size(), nullptr);
}
