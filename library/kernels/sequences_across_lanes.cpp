// Neighbouring sequences as vector lanes (see sequences_across_lanes.h).
// Stockham stages between two shared arrays, turn about, as in the lane form
// of one sequence: stage s of radix R over sub-transforms of length L takes
// butterfly b (k = b % L, j = b / L) from positions b + r N / R, multiplies
// element r by w^(r k), w = e^(-+2 pi i / (L R)), and puts output q at
// j L R + q L + k. Here position p is the vector at p * W, so no access ever
// depends on how b falls against the vector width, and a length of any
// factors runs the same way. No register lives across a barrier.
#include "kernels/sequences_across_lanes.h"

#include <string>

#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_ops.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/stage_normalisation.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

constexpr int64_t kMaxLanes = 8;  // two vectors of reals per load of W complex values

struct AcrossShape {
    LaneTypes t;
    int64_t N;          // transform length
    int64_t W;          // sequences of the group, one per lane
    int64_t items;      // work-items of the group
    int64_t sequences;  // sequences of the launch (the last group may lack some)
};

struct AcrossStage {
    int64_t R, L;
    int64_t lutOffset;
    bool first;
    std::string from, to;
};

std::string num(int64_t v) { return std::to_string(v); }
std::string reg(int64_t unit, int64_t r) { return "x" + num(unit) + "_" + num(r); }
std::string row(int64_t e) { return "laneRow" + num(e); }

std::string valueText(const CodeValue& v) {
    return isConstant(&v) ? std::to_string(v.intValue) : std::string(v.name != nullptr ? v.name : "");
}

bool partialGroups(const AcrossShape& s) { return s.sequences % s.W != 0; }

void declareLocals(KernelGenState* st, const AcrossShape& s) {
    declareLaneArrays(st, s.t, "lane0", s.N * s.W);
    declareLaneArrays(st, s.t, "lane1", s.N * s.W);
    const char* index = s.t.index.c_str();
    appendFormatted(st, "%s laneItem = %s;\n%s laneUnit = 0;\n%s laneK = 0;\n%s laneAt = 0;\n", index,
                    st->localId[0].name, index, index, index);
    for (int64_t e = 0; e < s.W; e++) appendFormatted(st, "%s %s = 0;\n", index, row(e).c_str());
}

// shiftY = the group's first sequence, shiftZ = the offsets of the higher
// dimensions on the side of `direction`; row e = the global element where
// sequence e starts. A partial last group reads its last sequence in the
// lanes of the missing ones, so their results are the last sequence's,
// bit for bit, and the same item writes them there again: no store needs a
// branch (eight of them per block cost compilation).
void sequenceRows(KernelGenState* st, const AcrossShape& s, int direction) {
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    emitAssign(st, &st->shiftY, &st->groupId[1]);
    if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
    mulImmediate(st, &st->shiftY, &st->shiftY, s.W);
    emitHigherDimensionOffsets(st, direction, false);
    const CodeValue* strides = direction == kMemoryRead ? st->inputStride : st->outputStride;
    std::string stride = valueText(strides[1]);
    for (int64_t e = 0; e < s.W; e++) {
        std::string sequence = "shiftY + " + num(e);
        if (partialGroups(s)) sequence = "min(" + sequence + ", (" + s.t.index + ")" + num(s.sequences - 1) + ")";
        appendFormatted(st, "%s = (%s) * %s + shiftZ;\n", row(e).c_str(), sequence.c_str(), stride.c_str());
    }
}

// Opens "if (unit < count) {" for unit `unit` of the item.
void openUnit(KernelGenState* st, const AcrossShape& s, int64_t unit, int64_t count) {
    appendFormatted(st, "laneUnit = laneItem + %lli;\n", (long long)(unit * s.items));
    appendFormatted(st, "if (laneUnit < %lli) {\n", (long long)count);
}

int64_t unitsOf(const AcrossShape& s, int64_t count) { return ceilDiv(count, s.items); }

void declareSquare(KernelGenState* st, const AcrossShape& s, std::string* v) {
    for (int64_t e = 0; e < s.W; e++) {
        v[e] = "v" + num(e);
        declareLaneComplex(st, s.t, v[e]);
    }
}

// Block c of W positions: register e = positions c W .. c W + W - 1 of
// sequence e, transposed into register i = position c W + i of every sequence.
void readBlocks(KernelGenState* st, const AcrossShape& s) {
    int64_t blocks = s.N / s.W;
    std::string v[kMaxLanes];
    appendFormatted(st, "{\n");
    declareSquare(st, s, v);
    for (int64_t u = 0; u < unitsOf(s, blocks); u++) {
        openUnit(st, s, u, blocks);
        for (int64_t e = 0; e < s.W; e++)
            loadLanesGlobal(st, s.t, v[e], "inputs", s.t.input, row(e) + " + laneUnit * " + num(s.W));
        transposeLanes(st, s.t, v, "r");
        transposeLanes(st, s.t, v, "i");
        appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)(s.W * s.W));
        for (int64_t i = 0; i < s.W; i++) storeLanesShared(st, s.t, "lane0", "laneAt + " + num(i * s.W), v[i]);
        appendFormatted(st, "}\n");
    }
    appendFormatted(st, "}\n");
}

// The positions past the last whole block, one element per unit: unit u
// moves position first + u / W of sequence u % W, at first W + u in shared
// memory (a statement per unit, where one per element for item 0 cost about
// as much compilation as the blocks).
int64_t tailElements(const AcrossShape& s) { return (s.N - s.N / s.W * s.W) * s.W; }

// laneAt = the global element of the unit's tail position.
void tailPosition(KernelGenState* st, const AcrossShape& s, int direction) {
    const CodeValue* strides = direction == kMemoryRead ? st->inputStride : st->outputStride;
    std::string sequence = "shiftY + laneUnit % " + num(s.W);
    if (partialGroups(s)) sequence = "min(" + sequence + ", (" + s.t.index + ")" + num(s.sequences - 1) + ")";
    appendFormatted(st, "laneAt = (%s) * %s + shiftZ + %lli + laneUnit / %lli;\n", sequence.c_str(),
                    valueText(strides[1]).c_str(), (long long)(s.N / s.W * s.W), (long long)s.W);
}

void readTail(KernelGenState* st, const AcrossShape& s) {
    long long at = (long long)(s.N / s.W * s.W * s.W);
    const char* real = s.t.real.c_str();
    for (int64_t u = 0; u < unitsOf(s, tailElements(s)); u++) {
        openUnit(st, s, u, tailElements(s));
        tailPosition(st, s, kMemoryRead);
        appendFormatted(st, "lane0Re[laneUnit + %lli] = (%s)inputs[laneAt].x;\n", at, real);
        appendFormatted(st, "lane0Im[laneUnit + %lli] = (%s)inputs[laneAt].y;\n}\n", at, real);
    }
}

bool isPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// w = the entry of the stage's table at block `block` for k = laneK.
void tableEntry(KernelGenState* st, const AcrossShape& s, const std::string& w, int64_t at) {
    appendFormatted(st, "%s %s = twiddleLUT[laneK + %lli];\n", vectorType(s.t.real, 2).c_str(), w.c_str(),
                    (long long)at);
}

// A stage of a power of two 2^p keeps one block per radix-2 layer: w^(2^e)
// in block p-1-e; the other powers are products of those.
void powerOfTwoTwiddles(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t unit) {
    int64_t p = 0;
    while ((int64_t(1) << p) < g.R) p++;
    for (int64_t e = 0; e < p; e++) tableEntry(st, s, "w" + num(int64_t(1) << e), g.lutOffset + (p - 1 - e) * g.L);
    std::string complex = vectorType(s.t.real, 2);
    for (int64_t r = 3; r < g.R; r++) {
        int64_t high = int64_t(1) << p;
        while (high > r) high /= 2;
        if (high == r) continue;
        std::string a = "w" + num(r - high), b = "w" + num(high);
        appendFormatted(st, "%s w%lli = (%s)(%s.x * %s.x - %s.y * %s.y, %s.x * %s.y + %s.y * %s.x);\n",
                        complex.c_str(), (long long)r, complex.c_str(), a.c_str(), b.c_str(), a.c_str(), b.c_str(),
                        a.c_str(), b.c_str(), a.c_str(), b.c_str());
    }
    for (int64_t r = 1; r < g.R; r++) multiplyLanesShared(st, reg(unit, r), "w" + num(r), !st->inverseStages, "lt");
}

// Any other radix keeps one block per element r >= 1: w^r in block R-1-r.
void twiddles(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t unit) {
    if (g.L <= 1) return;
    appendFormatted(st, "laneK = laneUnit %% %lli;\n{\n", (long long)g.L);
    if (isPowerOfTwo(g.R)) {
        powerOfTwoTwiddles(st, s, g, unit);
    } else {
        for (int64_t r = 1; r < g.R; r++) {
            tableEntry(st, s, "w" + num(r), g.lutOffset + (g.R - 1 - r) * g.L);
            multiplyLanesShared(st, reg(unit, r), "w" + num(r), !st->inverseStages, "lt");
        }
    }
    appendFormatted(st, "}\n");
}

void stageUnit(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t unit) {
    int64_t step = s.N / g.R;
    std::string out[kMaxLaneMixedRadix];
    openUnit(st, s, unit, step);
    appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)s.W);
    for (int64_t r = 0; r < g.R; r++) {
        out[r] = reg(unit, r);
        loadLanesShared(st, s.t, out[r], g.from, "laneAt + " + num(r * step * s.W));
    }
    twiddles(st, s, g, unit);
    emitLaneDftMixed(st, s.t, out, g.R, st->inverseStages != 0, "lt");
    long double n = g.first ? stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0) : 1;
    if (n != 1)
        for (int64_t r = 0; r < g.R; r++) scaleLanes(st, s.t, out[r], 1.0L / n);
    // j L R + k = b + j L (R - 1).
    appendFormatted(st, "laneAt = (laneUnit + (laneUnit / %lli) * %lli) * %lli;\n", (long long)g.L,
                    (long long)(g.L * (g.R - 1)), (long long)s.W);
    for (int64_t q = 0; q < g.R; q++) storeLanesShared(st, s.t, g.to, "laneAt + " + num(q * g.L * s.W), out[q]);
    appendFormatted(st, "}\n");
}

void emitStage(KernelGenState* st, const AcrossShape& s, const AcrossStage& g) {
    int64_t units = unitsOf(s, s.N / g.R);
    appendFormatted(st, "{\n");
    for (int64_t u = 0; u < units; u++)
        for (int64_t r = 0; r < g.R; r++) declareLaneComplex(st, s.t, reg(u, r));
    declareLaneComplex(st, s.t, "lt");
    for (int64_t u = 0; u < units; u++) stageUnit(st, s, g, u);
    appendFormatted(st, "}\n");
}

void writeBlocks(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    int64_t blocks = s.N / s.W;
    std::string v[kMaxLanes];
    appendFormatted(st, "{\n");
    declareSquare(st, s, v);
    for (int64_t u = 0; u < unitsOf(s, blocks); u++) {
        openUnit(st, s, u, blocks);
        appendFormatted(st, "laneAt = laneUnit * %lli;\n", (long long)(s.W * s.W));
        for (int64_t i = 0; i < s.W; i++) loadLanesShared(st, s.t, v[i], from, "laneAt + " + num(i * s.W));
        transposeLanes(st, s.t, v, "r");
        transposeLanes(st, s.t, v, "i");
        for (int64_t e = 0; e < s.W; e++)
            storeLanesGlobal(st, s.t, "outputs", s.t.output, row(e) + " + laneUnit * " + num(s.W), v[e]);
        appendFormatted(st, "}\n");
    }
    appendFormatted(st, "}\n");
}

void writeTail(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    std::string complex = vectorType(s.t.output, 2);
    const char* out = s.t.output.c_str();
    long long at = (long long)(s.N / s.W * s.W * s.W);
    for (int64_t u = 0; u < unitsOf(s, tailElements(s)); u++) {
        openUnit(st, s, u, tailElements(s));
        // Here the missing sequences' units are other items: they keep out.
        if (partialGroups(s))
            appendFormatted(st, "if (shiftY + laneUnit %% %lli < %lli) {\n", (long long)s.W, (long long)s.sequences);
        tailPosition(st, s, kMemoryWrite);
        appendFormatted(st, "outputs[laneAt] = (%s)((%s)%sRe[laneUnit + %lli], (%s)%sIm[laneUnit + %lli]);\n",
                        complex.c_str(), out, from.c_str(), at, out, from.c_str(), at);
        if (partialGroups(s)) appendFormatted(st, "}\n");
        appendFormatted(st, "}\n");
    }
}

bool covered(const KernelGenState* st, const AcrossShape& s) {
    if (s.W < 2 || s.W > kMaxLanes || (s.W & (s.W - 1)) != 0 || st->stageCount < 1 || s.items < 1) return false;
    if (st->stageCount > 1 && !st->useTwiddleLUT) return false;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (st->stageRader[i] != 0 || !laneMixedRadixCovered(st->stageRadix[i])) return false;
    return true;
}

}  // namespace

void emitSequencesAcrossLanesTransform(KernelGenState* st) {
    if (st->status != 0) return;
    AcrossShape s;
    s.W = st->sequencesAcrossLanes;
    s.t = laneTypesOf(st, s.W);
    s.N = lengthOf(st);
    s.items = groupX(st);
    s.sequences = st->axisSizes[1].intValue;
    if (!covered(st, s)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    declareLocals(st, s);
    sequenceRows(st, s, kMemoryRead);
    readBlocks(st, s);
    readTail(st, s);
    int64_t L = 1, lutOffset = 0;
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) {
        int64_t R = st->stageRadix[i];
        std::string from = i % 2 ? "lane1" : "lane0", to = i % 2 ? "lane0" : "lane1";
        emitBarrier(st);
        emitStage(st, s, AcrossStage{R, L, lutOffset, i == 0, from, to});
        if (i >= 1) lutOffset += L * twiddleStageBlocks(R, 0);
        L *= R;
    }
    // In place, the write reaches global elements that other items read.
    emitGlobalBarrier(st);
    std::string last = st->stageCount % 2 ? "lane1" : "lane0";
    sequenceRows(st, s, kMemoryWrite);
    writeBlocks(st, s, last);
    writeTail(st, s, last);
}

}  // namespace spekt::internal
