// The lane form of a one-kernel complex transform (see lane_vector_stages.h).
// Stockham stages between two shared arrays, turn about: stage s of radix R over
// sub-transforms of length L takes butterfly b (k = b % L, j = b / L) from
// positions b + r * N / R, multiplies element r by w^(r k), w = e^(-+2 pi i /
// (L R)), and puts output q at j * L * R + q * L + k. Lanes take consecutive
// b, so the loads are always consecutive; the stores are consecutive per
// output once L reaches the lane count, and before that the lanes' outputs
// still fill one contiguous block, which a lane permutation writes as whole
// vectors. The first stage reads global memory and the last writes it. With
// two arrays a stage never overwrites what another item still reads, so one
// barrier between stages suffices, and no register lives across it (the
// compiler, which runs the group as loops over the items between barriers,
// would keep every live register of every item in memory there).
#include "kernels/lane_vector_stages.h"

#include <cmath>
#include <string>

#include "core/host_quad.h"
#include "core/integer_math.h"
#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/lane_vector_split_first.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/stage_normalisation.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

constexpr int64_t kMaxLaneRadix = 16;

struct LaneShape {
    LaneTypes t;
    int64_t N;          // transform length
    int64_t sequences;  // sequences one work-group holds
    int64_t items;      // work-items of the group
    bool splitFirst;    // the first kernel of a split axis (transposed write)
};

struct LaneStage {
    int64_t R, L;
    int64_t lutOffset;
    bool first, last;
    std::string from, to;  // shared arrays read and written
};

int64_t log2Of(int64_t v) {
    int64_t b = 0;
    while ((int64_t(1) << b) < v) b++;
    return b;
}

std::string valueText(const CodeValue& v) {
    return isConstant(&v) ? std::to_string(v.intValue) : std::string(v.name != nullptr ? v.name : "");
}

std::string reg(int64_t unit, int64_t r) { return "x" + std::to_string(unit) + "_" + std::to_string(r); }
std::string twiddle(int64_t r) { return "w" + std::to_string(r); }

int64_t unitsOf(const LaneShape& s, int64_t R) {
    int64_t perGroup = s.sequences * s.N / (R * s.t.lanes);
    return ceilDiv(perGroup, s.items);
}

void declareLocals(KernelGenState* st, const LaneShape& s) {
    declareLanePlanes(st, s.t, "lane0", s.sequences * s.N);
    declareLanePlanes(st, s.t, "lane1", s.sequences * s.N);
    const char* index = s.t.index.c_str();
    appendFormatted(st, "%s laneItem = %s + %s * %lli;\n", index, st->localId[0].name, st->localId[1].name,
                    (long long)groupX(st));
    appendFormatted(st, "%s laneUnit = 0;\n%s laneSeq = 0;\n%s laneB = 0;\n%s laneK = 0;\n%s laneAt = 0;\n",
                    index, index, index, index, index);
    if (s.splitFirst) emitSplitFirstOffsets(st, s.t);
}

// shiftY = the group's first sequence; shiftZ = the offsets of the higher
// dimensions and the batch on the side of `direction`.
void groupOffsets(KernelGenState* st, int direction) {
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    emitAssign(st, &st->shiftY, &zero);
    if (st->axisSizes[1].intValue >= 2) {
        emitAssign(st, &st->shiftY, &st->groupId[1]);
        if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
        mulImmediate(st, &st->shiftY, &st->shiftY, groupY(st));
    }
    emitHigherDimensionOffsets(st, direction, false);
}

// Opens "if (unit < units) {", even where every item has the unit: the
// same kernels whose loops over the items had no branch ran 1.6 to 2 times
// slower on the CPU compiler (N = 4096 and 16384 single). Sets laneSeq and
// laneB (the unit's sequence and first butterfly).
void openUnit(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t unit) {
    int64_t perSequence = s.N / (g.R * s.t.lanes);
    int64_t perGroup = perSequence * s.sequences;
    appendFormatted(st, "laneUnit = laneItem + %lli;\n", (long long)(unit * s.items));
    appendFormatted(st, "if (laneUnit < %lli) {\n", (long long)perGroup);
    appendFormatted(st, "laneSeq = laneUnit / %lli;\n", (long long)perSequence);
    appendFormatted(st, "laneB = (laneUnit %% %lli) * %lli;\n", (long long)perSequence, (long long)s.t.lanes);
}

// Opens "if (the unit's sequence exists) {" for global accesses of a group
// whose last sequences may be missing.
bool openSequence(KernelGenState* st, const LaneShape& s) {
    bool partial = !s.splitFirst && s.sequences > 1 && st->axisSizes[1].intValue % s.sequences != 0;
    if (partial)
        appendFormatted(st, "if (shiftY + laneSeq < %lli) {\n", (long long)st->axisSizes[1].intValue);
    return partial;
}

void closeIf(KernelGenState* st, bool opened) {
    if (opened) appendFormatted(st, "}\n");
}

// laneAt = global element of position laneB of the unit's sequence.
void globalPosition(KernelGenState* st, const CodeValue* strides) {
    appendFormatted(st, "laneAt = (shiftY + laneSeq) * %s + shiftZ + laneB;\n", valueText(strides[1]).c_str());
}

void loadUnit(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t unit) {
    int64_t step = s.N / g.R;
    if (g.first) {
        if (s.splitFirst)
            appendFormatted(st, "laneAt = laneIn + laneSeq * %lli + laneB;\n",
                            (long long)splitFirstSequenceStride(st));
        else
            globalPosition(st, st->inputStride);
        for (int64_t r = 0; r < g.R; r++)
            loadLanesWide(st, s.t, reg(unit, r), "inputs", "laneAt + " + std::to_string(r * step));
        return;
    }
    appendFormatted(st, "laneAt = laneSeq * %lli + laneB;\n", (long long)s.N);
    for (int64_t r = 0; r < g.R; r++)
        loadLanesPlane(st, s.t, reg(unit, r), g.from, "laneAt + " + std::to_string(r * step));
}

// Lanes b .. b+lanes-1 with L >= lanes share j and have consecutive k: the
// twiddles come from the table, w^(2^e) from block p-1-e of the stage's
// region, the other powers as products.
void tableTwiddles(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t unit) {
    int64_t p = log2Of(g.R);
    appendFormatted(st, "laneK = laneB %% %lli;\n", (long long)g.L);
    for (int64_t e = 0; e < p; e++) {
        int64_t block = p - 1 - e;
        std::string at = "laneK + " + std::to_string(g.lutOffset + block * g.L);
        loadLanesTable(st, s.t, twiddle(int64_t(1) << e), at);
    }
    for (int64_t r = 3; r < g.R; r++) {
        int64_t high = int64_t(1) << (log2Of(r + 1) - 1);
        if (high == r) continue;
        productLanes(st, twiddle(r), twiddle(r - high), twiddle(high));
    }
    for (int64_t r = 1; r < g.R; r++) multiplyLanes(st, reg(unit, r), twiddle(r), !st->inverseStages, "lt");
}

// L < lanes: lane e has k = e % L, so every factor is a constant.
void constantTwiddles(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t unit) {
    long double c[16], sn[16];
    for (int64_t r = 1; r < g.R; r++) {
        for (int64_t e = 0; e < s.t.lanes; e++) {
            CosSin w = cosSinPiRatioHigh(2 * r * (e % g.L), g.L * g.R);
            c[e] = w.cos.high;
            sn[e] = st->inverseStages ? w.sin.high : -w.sin.high;
        }
        multiplyLanesConstant(st, s.t, reg(unit, r), c, sn, "lt", "lc");
    }
}

void computeUnit(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t unit, std::string* out) {
    if (g.L >= s.t.lanes) tableTwiddles(st, s, g, unit);
    else if (g.L > 1) constantTwiddles(st, s, g, unit);
    for (int64_t r = 0; r < g.R; r++) out[r] = reg(unit, r);
    emitLaneDft(st, s.t, out, g.R, st->inverseStages != 0, "lt");
    long double n = g.first ? stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0) : 1;
    if (n != 1)
        for (int64_t r = 0; r < g.R; r++) scaleLanes(st, s.t, out[r], 1.0L / n);
}

// L < lanes: the unit's outputs fill positions [j0 L R, j0 L R + lanes R);
// element e of vector v there is output (p / L) % R of lane (p / (L R)) L +
// p % L, p = v * lanes + e.
void storePermuted(KernelGenState* st, const LaneShape& s, const LaneStage& g, const std::string* out) {
    appendFormatted(st, "laneAt = laneSeq * %lli + (laneB / %lli) * %lli;\n", (long long)s.N, (long long)g.L,
                    (long long)(g.L * g.R));
    std::string source[16];
    int64_t lane[16];
    for (int64_t v = 0; v < g.R; v++) {
        for (int64_t e = 0; e < s.t.lanes; e++) {
            int64_t q = v * s.t.lanes + e;
            source[e] = out[(q / g.L) % g.R];
            lane[e] = (q / (g.L * g.R)) * g.L + q % g.L;
        }
        storeGatheredPlane(st, s.t, g.to, "laneAt + " + std::to_string(v * s.t.lanes), source, lane);
    }
}

void storeUnit(KernelGenState* st, const LaneShape& s, const LaneStage& g, const std::string* out) {
    if (g.last && !s.splitFirst) {
        // j = 0: output q at q * L + k, k = b.
        globalPosition(st, st->outputStride);
        for (int64_t q = 0; q < g.R; q++)
            storeLanesWide(st, s.t, "outputs", "laneAt + " + std::to_string(q * g.L), out[q]);
        return;
    }
    if (g.L < s.t.lanes) {
        storePermuted(st, s, g, out);
        return;
    }
    appendFormatted(st, "laneAt = laneSeq * %lli + (laneB / %lli) * %lli + laneB %% %lli;\n", (long long)s.N,
                    (long long)g.L, (long long)(g.L * g.R), (long long)g.L);
    for (int64_t q = 0; q < g.R; q++)
        storeLanesPlane(st, s.t, g.to, "laneAt + " + std::to_string(q * g.L), out[q]);
}

// The registers of one stage, declared in its own block.
void declareStageRegisters(KernelGenState* st, const LaneShape& s, const LaneStage& g, int64_t units) {
    for (int64_t u = 0; u < units; u++)
        for (int64_t r = 0; r < g.R; r++) declareLaneComplex(st, s.t, reg(u, r));
    for (int64_t r = 1; r < g.R && g.L >= s.t.lanes; r++) declareLaneComplex(st, s.t, twiddle(r));
    declareLaneComplex(st, s.t, "lt");
    if (g.L > 1 && g.L < s.t.lanes) declareLaneComplex(st, s.t, "lc");
}

// One stage: every unit of the item loads, computes and stores; the
// sequences a partial last group lacks are skipped altogether.
void emitLaneStage(KernelGenState* st, const LaneShape& s, const LaneStage& g) {
    int64_t units = unitsOf(s, g.R);
    std::string out[kMaxLaneRadix];
    if (g.last && !s.splitFirst) groupOffsets(st, kMemoryWrite);
    appendFormatted(st, "{\n");
    declareStageRegisters(st, s, g, units);
    for (int64_t u = 0; u < units; u++) {
        openUnit(st, s, g, u);
        bool partial = openSequence(st, s);
        loadUnit(st, s, g, u);
        computeUnit(st, s, g, u, out);
        storeUnit(st, s, g, out);
        closeIf(st, partial);
        appendFormatted(st, "}\n");
    }
    appendFormatted(st, "}\n");
    if (g.last && s.splitFirst) {
        emitBarrier(st);
        emitSplitFirstWrite(st, s.t, g.to, s.items);
    }
}

}  // namespace

void emitLaneVectorTransform(KernelGenState* st) {
    if (st->status != 0) return;
    LaneShape s;
    s.t = laneTypesOf(st, st->laneVectors);
    s.N = lengthOf(st);
    s.sequences = groupY(st);
    s.items = groupX(st) * groupY(st);
    s.splitFirst = st->laneSplitFirst > 0;
    bool fits = st->stageCount >= 2 && s.t.lanes <= 8;
    for (int64_t i = 0; i < st->stageCount && fits; i++) {
        int64_t R = st->stageRadix[i];
        fits = R >= 2 && R <= kMaxLaneRadix && (R & (R - 1)) == 0 && s.N % (R * s.t.lanes) == 0 &&
               unitsOf(s, R) <= 8;
    }
    // The transposed write turns as many sequences as lanes.
    if (s.splitFirst && s.sequences != s.t.lanes) fits = false;
    if (!fits) {
        setStatus(st, kGenUnsupported);
        return;
    }
    declareLocals(st, s);
    if (!s.splitFirst) groupOffsets(st, kMemoryRead);
    int64_t L = 1, lutOffset = 0;
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) {
        int64_t R = st->stageRadix[i];
        std::string from = i % 2 ? "lane0" : "lane1", to = i % 2 ? "lane1" : "lane0";
        LaneStage g{R, L, lutOffset, i == 0, i + 1 == st->stageCount, from, to};
        // In place, the last stage writes global elements that other items
        // of the group read in the first: the fence orders those too.
        if (i > 0 && g.last && !s.splitFirst) emitGlobalBarrier(st);
        else if (i > 0) emitBarrier(st);
        emitLaneStage(st, s, g);
        if (i >= 1) lutOffset += L * twiddleStageBlocks(R, 0);
        L *= R;
    }
}

}  // namespace spekt::internal
