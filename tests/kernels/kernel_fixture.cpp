/*
 * Turns one KernelCase into OpenCL source with its launch sizes and twiddle table, and computes on
 * the host what that kernel must produce. generateKernel fills a zeroed KernelGenState by hand:
 * the planner's stages come first, because thread counts and the register-direct choice are
 * derived from them, and assembly comes last. randomInput gives repeatable data,
 * referenceTransform runs it through FFTW, and expectedOutput restores the positions the kernel
 * must leave alone. The generator and the reference share one memory layout and one rule for
 * sequences per group, so a change to either must be made on both sides.
 */
#include "kernel_fixture.h"

#include <cmath>
#include <cstring>

#include <fftw3.h>

#include "codegen/gen_core.h"
#include "kernels/kernel_assembly.h"
#include "core/kernel_gen_state.h"
#include "planner/upload_decomposition.h"
#include "tables/twiddle_layout.h"

using namespace spekt::internal;

namespace {

void constant(CodeValue* v, int64_t value) { setIntConstant(v, value); }

// Rounds up; needs a non-negative a and a positive b. Ten sequences in groups of four give (10 +
// 3) / 4 = 3 groups.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The level describes the arithmetic, not the storage: 12 computes in double and so shares level 1
// with 2, although its memory is float.
int precisionLevelOf(int precision) {
    if (precision == 23) return 3;
    return (precision == 2 || precision == 12) ? 1 : 0;
}

// Bytes of one complex element in the buffers. Precision 12 falls through to 8, while its compute
// size in generateKernel is 16.
int64_t memoryComplexBytes(int precision) {
    if (precision == 0) return 4;
    return (precision == 2 || precision == 23) ? 16 : 8;
}

// The register-direct rule of the per-kernel setup for complex kernels.
bool fits(const KernelGenState& st, int64_t radix, int64_t threads) {
    // Each thread runs regs / radix whole butterflies, so this asks whether the transform has
    // enough elements to fill the registers of all threads. With 8 registers, radix 4 and 4
    // threads it needs 2 * 4 * 4 = 32 elements.
    int64_t regs = st.registersPerRadix[radix];
    return st.transformLength.intValue >= (regs / radix) * radix * threads;
}

// Reads groupSize, stageRadix and registersPerRadix, so it must run after all three are set. The
// first stage decides the input side and the last stage the output side.
void decideDirect(KernelGenState* st, int type) {
    // Length 1 has no stages; the 2 only avoids indexing an empty list, since single already
    // settles the result.
    int64_t first = st->stageCount > 0 ? st->stageRadix[0] : 2;
    int64_t last = st->stageCount > 0 ? st->stageRadix[st->stageCount - 1] : 2;
    int64_t along = type == 0 ? st->groupSize[0].intValue : st->groupSize[1].intValue;
    // For type 0 anything beyond one row in y rules out the direct path. That covers several
    // sequences per group, and also the forced strided layout, where y holds the transform's
    // threads.
    bool crowded = type == 0 && st->groupSize[1].intValue > 1;
    bool single = st->transformLength.intValue < 2;
    st->directInput = !crowded && (single || fits(*st, first, along));
    st->directOutput = !crowded && (single || fits(*st, last, along));
}

}  // namespace

GeneratedKernel generateKernel(const KernelCase& c) {
    GeneratedKernel out;
    KernelGenState st{};
    // forceStrided does not change the type: such a kernel stays type 0 and only its group layout
    // and shared access become strided.
    const int type = c.axis == 0 ? 0 : 1;
    out.type = type;
    const int64_t N = c.length;
    const int64_t X = c.sequences;  // dimension 1 on axis 0, dimension 0 on axis 1

    planner::UploadInputs in{};
    in.length = N;
    in.axis = c.axis;
    in.uploadCount = 1;
    in.multiplier = c.multiplier;
    in.firstRaderPrime = 17;
    in.raderMultiplyBound = 17;
    in.raderFftLowerBound = 17;
    in.raderUpperBound = 17;
    in.elementBytes = precisionLevelOf(c.precision) == 3 ? 32 : precisionLevelOf(c.precision) ? 16 : 8;
    in.doubleDouble = c.precision == 23;
    if (in.doubleDouble) in.firstRaderPrime = in.raderMultiplyBound = in.raderFftLowerBound = in.raderUpperBound = 11;
    in.coalescingBytes = 32;
    in.maxWorkGroupSize = 256;
    bool needsTables = false;
    // Supplies the stages and the register counts used below; on failure the function returns
    // before any code buffer exists, leaving the source empty.
    out.status = planner::decomposeUpload(in, &st, &needsTables);
    if (out.status != 0) return out;

    // Replaces only the stage list. The register counts stay those the planner chose for its own
    // stages.
    if (!c.stages.empty()) {
        st.stageCount = (int64_t)c.stages.size();
        for (size_t i = 0; i < c.stages.size(); i++) st.stageRadix[i] = c.stages[i];
    }
    st.axisId = c.axis;
    st.uploadId = 0;
    st.uploadCount = 1;
    st.inverse = c.inverse;
    st.inverseStages = c.inverse;
    st.normalizeHere = c.normalize;
    st.wideIndexing = c.wideIndexing;
    st.dimensionCount = 2;
    constant(&st.transformLength, N);
    const int64_t axisLength = c.splitAxisLength > 0 ? c.splitAxisLength : N;
    constant(&st.axisLength, axisLength);
    constant(&st.uploadStride, c.uploadStride);
    st.reorderActive = c.reorder;
    st.axisLengthConfig = N;
    // The other kernel of a split axis handles axisLength / N; with this one
    // as the first kernel, the last one's length is axisLength / N.
    st.lastUploadStride = c.splitAxisLength > 0 ? N : 1;
    st.uploadCount = c.splitAxisLength > 0 ? 2 : 1;
    st.interleavedCount = c.axis == 0 ? 1 : X;
    st.otherAxesProduct = 1;
    constant(&st.axisSizes[0], c.axis == 0 ? N : X);
    constant(&st.axisSizes[1], c.axis == 0 ? X : N);
    constant(&st.axisSizes[2], 1);
    constant(&st.axisSizes[3], 1);
    st.componentCount = 1;
    st.convolutionFeatureCount = 1;
    st.convolutionKernelCount = 1;
    constant(&st.batchCount, c.batch);

    const int64_t memBytes = memoryComplexBytes(c.precision);
    out.complexBytes = memBytes;
    st.precisionLevel = precisionLevelOf(c.precision);
    // Size of a complex value in computation, which can differ from memBytes: 16 against 8 for
    // precision 12, 32 against 16 for precision 23.
    st.complexSize = st.precisionLevel == 3 ? 32 : st.precisionLevel ? 16 : 8;
    st.splitSharedComplex = st.precisionLevel == 3;
    st.sharedMemoryBytes = c.localMemory;
    st.sharedBanks = 32;
    st.waveSize = 32;
    st.useTwiddleLUT = c.twiddleTable;
    st.codeCapacity = 4000000;
    st.tempCapacity = 5000;
    constexpr const char* kPi = "3.14159265358979323846264338327950288419716939937510";
    st.piValue = strtold(kPi, nullptr);

    // Layout: axis 0 [batch][sequences][N]; axis 1 [batch][N][X].
    const int64_t transformStride = c.axis == 0 ? 1 : X;
    const int64_t batchStride = N * X;
    CodeValue* strides[2] = {st.inputStride, st.outputStride};
    // Strides count elements, unlike the offsets below, which are in bytes. For N = 12 and X = 3
    // on axis 1 they are 1, 3, 36, and 36 again for the rest.
    for (CodeValue* S : strides) {
        constant(&S[0], 1);
        constant(&S[1], c.axis == 0 ? N : transformStride);
        constant(&S[2], batchStride);
        constant(&S[3], batchStride);
        constant(&S[4], batchStride);
        constant(&S[5], batchStride);
    }
    out.elements = batchStride * c.batch;
    st.inputElementBytes = st.outputElementBytes = memBytes;
    st.inputBlockCount = st.outputBlockCount = 1;
    st.useInputOffset = st.useOutputOffset = c.pushOffsets;
    // Push-constant offsets are compiled in as zero, because their values arrive at launch.
    // Otherwise 3 float elements become 3 * 8 = 24 bytes.
    constant(&st.inputOffset, c.pushOffsets ? 0 : c.inputOffsetElements * memBytes);
    constant(&st.outputOffset, c.pushOffsets ? 0 : c.outputOffsetElements * memBytes);
    for (int i = 0; i < 3; i++) st.useWorkGroupShift[i] = c.workGroupShifts;
    // Two offsets and three shifts, each 4 bytes, or 8 with wide indexing; shifts alone with wide
    // indexing take 3 * 8 = 24 bytes.
    st.pushConstantCount = (c.pushOffsets ? 2 : 0) + (c.workGroupShifts ? 3 : 0);
    st.pushConstantBytes = st.pushConstantCount * (c.wideIndexing ? 8 : 4);
    out.pushConstantBytes = st.pushConstantBytes;
    // Zero regions are half-open, and an empty one leaves the padding flags off.
    if (c.zeroEnd > c.zeroStart) {
        st.zeroPadInput = 1;
        st.zeroPadAxis[c.axis] = 1;
        st.zeroPadReadStart[c.axis] = c.zeroStart;
        st.zeroPadReadEnd[c.axis] = c.zeroEnd;
    }
    if (c.writeZeroEnd > c.writeZeroStart) {
        st.zeroPadOutput = 1;
        st.zeroPadAxis[c.axis] = 1;
        st.zeroPadWriteStart[c.axis] = c.writeZeroStart;
        st.zeroPadWriteEnd[c.axis] = c.writeZeroEnd;
    }
    // Always applies to dimension 1, which counts sequences only on axis 0; expectedOutput honours
    // the region only there.
    if (c.dimensionZeroEnd > c.dimensionZeroStart) {
        st.zeroPadAxis[1] = 1;
        st.zeroPadStart[1] = c.dimensionZeroStart;
        st.zeroPadEnd[1] = c.dimensionZeroEnd;
    }

    int64_t threads = ceilDiv(N, st.minRegisters * st.registerMultiplier);
    bool alongX = c.axis == 0 && !c.forceStrided;
    // The transform's threads lie along x and its sequences along y, or the reverse in the strided
    // layout. Only the strided branch limits the group to X sequences; expectedOutput repeats this
    // rule.
    int64_t gx = alongX ? threads : std::min<int64_t>(c.perGroup, X);
    int64_t gy = alongX ? c.perGroup : threads;
    st.forceStridedAccess = c.forceStrided;
    constant(&st.groupSize[0], gx);
    constant(&st.groupSize[1], gy);
    constant(&st.groupSize[2], 1);
    st.stridedAxis = c.axis != 0 || c.forceStrided;
    out.local[0] = gx;
    out.local[1] = gy;
    // Rounds the sequences up to whole groups. Five sequences in groups of four on axis 1 give a
    // global x of 8, so the last group runs past the data.
    out.global[0] = c.axis == 0 ? gx : gx * ceilDiv(X, gx);
    out.global[1] = c.axis == 0 ? gy * ceilDiv(X, alongX ? gy : gx) : gy;
    out.global[2] = c.batch;
    // Shortens the launch along the sequences only: 12 sequences in groups of 4 with one group
    // skipped leave a global y of 8.
    if (c.workGroupShifts && c.skippedGroups > 0) out.global[c.axis == 0 ? 1 : 0] -= c.skippedGroups * out.local[c.axis == 0 ? 1 : 0];

    PrecisionChoice choice{};
    choice.precisionDouble = c.precision == 2;
    choice.precisionDoubleCompute = c.precision == 12;
    choice.precisionHalf = c.precision == 0;
    choice.precisionDoubleDoubleCompute = c.precision == 23;
    choice.precisionHalfMemoryOnly = 0;
    setupPrecision(&st, choice);
    // These type names are set by setupPrecision, so the copy has to follow it.
    st.inputBufferType = st.inputMemComplexType;
    st.outputBufferType = st.outputMemComplexType;
    decideDirect(&st, type);
    if (c.forceShared) st.directInput = st.directOutput = 0;
    nameBuiltins(&st);
    allocateCodeBuffer(&st);

    if (c.twiddleTable) {
        TwiddleOffsets offsets{};
        // The first call, without a destination, only counts the entries; the second fills the
        // array sized from that count.
        computeTwiddleTable(&st, &offsets, nullptr);
        std::vector<double> values(2 * (offsets.entryCount + 1));
        computeTwiddleTable(&st, &offsets, values.data());
        // A stage list without twiddles still gets one zeroed entry, since OpenCL refuses a buffer
        // of size zero.
        int64_t entries = offsets.entryCount > 0 ? offsets.entryCount : 1;
        out.table.assign(entries * twiddleEntryBytes(st.precisionLevel), 0);
        packTwiddleEntries(values.data(), offsets.entryCount, st.precisionLevel, out.table.data());
    }

    // Sets only the flag and an offset; it adds no entries to out.table.
    if (c.fourStepTable) {
        st.useLUT4Step = 1;
        st.lut4StepOffset = 1000;
    }
    int32_t status = assembleKernel(&st, type);
    out.status = status;
    // The text must be copied before releaseCodeBuffer, and it is kept on a failed status too, so
    // a test can print it.
    if (st.code != nullptr) out.source = st.code;
    releaseCoreValues(&st);
    releaseCodeBuffer(&st);
    planner::releaseRaderRecords(&st);
    return out;
}

std::vector<std::complex<double>> randomInput(size_t n, unsigned seed) {
    std::vector<std::complex<double>> v(n);
    // The product wraps at 32 bits; the added 1 keeps seed 0 from starting at zero.
    uint64_t x = seed * 2654435761u + 1;
    auto next = [&x]() {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits scaled by 2^-53 lie in [0, 1), which is then mapped to [-1, 1).
        return ((x >> 11) * (1.0 / 9007199254740992.0)) * 2 - 1;
    };
    for (auto& e : v) e = {next(), next()};
    return v;
}

std::vector<std::complex<double>> referenceTransform(const KernelCase& c,
                                                     const std::vector<std::complex<double>>& input) {
    const int64_t N = c.length, X = c.sequences;
    // Works on a copy so the caller's input survives; expectedOutput still needs it for untouched
    // positions.
    std::vector<std::complex<double>> data(input);
    for (int64_t b = 0; b < c.batch; b++)
        for (int64_t s = 0; s < X; s++)
            for (int64_t j = c.zeroStart; j < c.zeroEnd && j < N; j++)
                data[b * N * X + (c.axis == 0 ? s * N + j : j * X + s)] = 0;
    std::vector<std::complex<double>> out(data.size());
    int n[1] = {(int)N};
    // Axis 0: X transforms of contiguous elements per batch; axis 1: X
    // interleaved transforms per batch.
    int howMany = (int)X, stride = c.axis == 0 ? 1 : (int)X, dist = c.axis == 0 ? (int)N : 1;
    for (int64_t b = 0; b < c.batch; b++) {
        fftw_complex* in = reinterpret_cast<fftw_complex*>(&data[b * N * X]);
        fftw_complex* res = reinterpret_cast<fftw_complex*>(&out[b * N * X]);
        // FFTW_ESTIMATE plans without overwriting the arrays, so the data can be filled
        // beforehand.
        fftw_plan plan = fftw_plan_many_dft(1, n, howMany, in, nullptr, stride, dist, res, nullptr, stride, dist,
                                            c.inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
    }
    // FFTW leaves both directions unscaled, so 1/N is applied here, and only for a normalized
    // inverse.
    if (c.inverse && c.normalize)
        for (auto& v : out) v /= (double)N;
    return out;
}

std::vector<std::complex<double>> expectedOutput(const KernelCase& c,
                                                 const std::vector<std::complex<double>>& input) {
    std::vector<std::complex<double>> out = referenceTransform(c, input);
    const int64_t N = c.length, X = c.sequences;
    for (int64_t b = 0; b < c.batch; b++)
        for (int64_t s = 0; s < X; s++)
            for (int64_t i = 0; i < N; i++) {
                int64_t at = b * N * X + (c.axis == 0 ? s * N + i : i * X + s);
                int64_t perGroup = c.axis == 0 && !c.forceStrided ? c.perGroup : std::min<int64_t>(c.perGroup, X);
                // With one skipped group of four, sequences 0 to 3 are left out in every batch.
                bool skipped = c.workGroupShifts && s < c.skippedGroups * perGroup;
                bool untouched = skipped || (i >= c.writeZeroStart && i < c.writeZeroEnd) ||
                                 (c.axis == 0 && s >= c.dimensionZeroStart && s < c.dimensionZeroEnd);
                // An untouched position keeps the sentinel in a separate output buffer, which must
                // therefore be filled with it before the launch, or the input value when the
                // transform is in place.
                if (untouched)
                    out[at] = c.separateOutput ? std::complex<double>(kOutputSentinel, kOutputSentinel) : input[at];
            }
    return out;
}

// The error bound follows the memory format, so precision 12 counts as single and 23 as double,
// whatever the arithmetic.
StoredPrecision storedPrecision(const KernelCase& c) {
    if (c.precision == 0) return StoredPrecision::Half;
    return c.precision == 2 || c.precision == 23 ? StoredPrecision::Double : StoredPrecision::Single;
}
