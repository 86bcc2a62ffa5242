// Neighbouring sequences of a split axis as vector lanes (see split_lanes.h).
// Stage s of radix R over sub-transforms of length Ls takes butterfly b
// (k = b % Ls, j = b / Ls) from elements b + r * L / R, multiplies element r
// by w^(r k), w = e^(-+2 pi i / (Ls R)), and puts output q at
// j * Ls * R + q * Ls + k. Ls and R are powers of two, so no index divides.
#include "kernels/split_lanes.h"

#include <string>

#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/lane_vector_ops.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/stage_normalisation.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

constexpr int64_t kMaxSplitRadix = 16;

struct SplitShape {
    LaneTypes t;
    int64_t L;       // transform length
    int64_t stride;  // distance between a sequence's elements
    int64_t items;
};

struct SplitStage {
    int64_t R, Ls, lutOffset;
    bool first, last;
    std::string from, to;  // shared planes read and written
};

std::string num(int64_t v) { return std::to_string(v); }
std::string reg(int64_t r) { return "x" + num(r); }
std::string twiddle(int64_t r) { return "w" + num(r); }

int64_t log2Of(int64_t v) {
    int64_t b = 0;
    while ((int64_t(1) << b) < v) b++;
    return b;
}

void declareLocals(KernelGenState* st, const SplitShape& s) {
    declareLanePlanes(st, s.t, "lanes0", s.L * s.t.lanes);
    declareLanePlanes(st, s.t, "lanes1", s.L * s.t.lanes);
    const char* index = s.t.index.c_str();
    appendFormatted(st, "%s laneB = 0;\n%s laneK = 0;\n%s laneAt = 0;\n%s laneFirst = 0;\n", index, index, index,
                    index);
}

// laneFirst = the group's first sequence within the stride; inoutID = its
// element 0 on the side of `direction` (earlier kernels' blocks, batch and
// higher dimensions included).
void groupStart(KernelGenState* st, const SplitShape& s, int direction) {
    emitAssign(st, &st->shiftX, &st->groupId[0]);
    if (st->useWorkGroupShift[0]) emitAdd(st, &st->shiftX, &st->shiftX, &st->workGroupShift[0]);
    mulImmediate(st, &st->shiftX, &st->shiftX, s.t.lanes);
    emitSplitRowOffset(st, direction);
    divImmediate(st, &st->inoutID, &st->shiftX, s.stride);
    mulImmediate(st, &st->inoutID, &st->inoutID, s.stride * s.L);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
    appendFormatted(st, "laneFirst = %s %% %lli;\n", st->shiftX.name, (long long)s.stride);
    appendFormatted(st, "%s = %s + laneFirst;\n", st->inoutID.name, st->inoutID.name);
}

void loadButterfly(KernelGenState* st, const SplitShape& s, const SplitStage& g) {
    int64_t step = s.L / g.R;
    if (g.first) {
        appendFormatted(st, "laneAt = %s + laneB * %lli;\n", st->inoutID.name, (long long)s.stride);
        for (int64_t r = 0; r < g.R; r++)
            loadLanesWide(st, s.t, reg(r), "inputs", "laneAt + " + num(r * step * s.stride));
        return;
    }
    appendFormatted(st, "laneAt = laneB * %lli;\n", (long long)s.t.lanes);
    for (int64_t r = 0; r < g.R; r++)
        loadLanesPlane(st, s.t, reg(r), g.from, "laneAt + " + num(r * step * s.t.lanes));
}

// w^(2^e) from block p-1-e of the stage's table region, the other powers as
// products; one scalar per factor, the same in every lane.
void stageTwiddles(KernelGenState* st, const SplitStage& g) {
    if (g.Ls < 2) return;
    int64_t p = log2Of(g.R);
    appendFormatted(st, "laneK = laneB %% %lli;\n", (long long)g.Ls);
    for (int64_t e = 0; e < p; e++) {
        std::string w = twiddle(int64_t(1) << e);
        long long at = (long long)(g.lutOffset + (p - 1 - e) * g.Ls);
        appendFormatted(st, "%sr = twiddleLUT[laneK + %lli].x;\n%si = twiddleLUT[laneK + %lli].y;\n", w.c_str(), at,
                        w.c_str(), at);
    }
    for (int64_t r = 3; r < g.R; r++) {
        int64_t high = int64_t(1) << (log2Of(r + 1) - 1);
        if (high != r) productLanes(st, twiddle(r), twiddle(r - high), twiddle(high));
    }
    for (int64_t r = 1; r < g.R; r++) multiplyLanes(st, reg(r), twiddle(r), !st->inverseStages, "lt");
}

// Output q of the last stage is element q * Ls + b: times its twiddle
// between the kernels (one vector: the lanes' sequences are consecutive in
// the table), then one vector store.
void storeLast(KernelGenState* st, const SplitShape& s, const SplitStage& g, const std::string* out) {
    appendFormatted(st, "laneAt = %s + laneB * %lli;\n", st->inoutID.name, (long long)s.stride);
    appendFormatted(st, "laneK = laneFirst + laneB * %lli + %lli;\n", (long long)s.stride,
                    (long long)st->lut4StepOffset);
    for (int64_t q = 0; q < g.R; q++) {
        std::string offset = num(q * g.Ls * s.stride);
        loadLanesTable(st, s.t, "lw", "laneK + " + offset);
        multiplyLanes(st, out[q], "lw", !st->inverseStages, "lt");
        storeLanesWide(st, s.t, "outputs", "laneAt + " + offset, out[q]);
    }
}

void storeButterfly(KernelGenState* st, const SplitShape& s, const SplitStage& g, const std::string* out) {
    if (g.last) {
        storeLast(st, s, g, out);
        return;
    }
    appendFormatted(st, "laneAt = ((laneB / %lli) * %lli + laneB %% %lli) * %lli;\n", (long long)g.Ls,
                    (long long)(g.Ls * g.R), (long long)g.Ls, (long long)s.t.lanes);
    for (int64_t q = 0; q < g.R; q++)
        storeLanesPlane(st, s.t, g.to, "laneAt + " + num(q * g.Ls * s.t.lanes), out[q]);
}

void declareStageRegisters(KernelGenState* st, const SplitShape& s, const SplitStage& g) {
    for (int64_t r = 0; r < g.R; r++) declareLaneComplex(st, s.t, reg(r));
    for (int64_t r = 1; r < g.R && g.Ls > 1; r++)
        appendFormatted(st, "%s %sr, %si;\n", s.t.real.c_str(), twiddle(r).c_str(), twiddle(r).c_str());
    declareLaneComplex(st, s.t, "lt");
    if (g.last) declareLaneComplex(st, s.t, "lw");
}

void emitSplitStage(KernelGenState* st, const SplitShape& s, const SplitStage& g) {
    int64_t units = s.L / (g.R * s.items);
    std::string out[kMaxSplitRadix];
    if (g.last) groupStart(st, s, kMemoryWrite);
    appendFormatted(st, "{\n");
    declareStageRegisters(st, s, g);
    for (int64_t u = 0; u < units; u++) {
        appendFormatted(st, "laneB = %s + %lli;\n", st->localId[0].name, (long long)(u * s.items));
        loadButterfly(st, s, g);
        stageTwiddles(st, g);
        for (int64_t r = 0; r < g.R; r++) out[r] = reg(r);
        emitLaneDft(st, s.t, out, g.R, st->inverseStages != 0, "lt");
        long double n = g.first ? stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0) : 1;
        if (n != 1)
            for (int64_t r = 0; r < g.R; r++) scaleLanes(st, s.t, out[r], 1.0L / n);
        storeButterfly(st, s, g, out);
    }
    appendFormatted(st, "}\n");
}

bool covered(const KernelGenState* st, const SplitShape& s) {
    if (st->stageCount < 1 || s.items < 1 || s.stride % s.t.lanes != 0) return false;
    for (int64_t i = 0; i < st->stageCount; i++) {
        int64_t R = st->stageRadix[i];
        if (R < 2 || R > kMaxSplitRadix || (R & (R - 1)) != 0 || s.L % (R * s.items) != 0) return false;
    }
    return true;
}

}  // namespace

void emitSplitRowOffset(KernelGenState* st, int direction) {
    const CodeValue* strides = direction == kMemoryRead ? st->inputStride : st->outputStride;
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    if (st->axisSizes[1].intValue > 1) {
        emitAssign(st, &st->shiftY, &st->groupId[1]);
        if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
        emitMul(st, &st->shiftZ, &st->shiftY, &strides[1], nullptr);
    }
    emitHigherDimensionOffsets(st, direction, false);
}

void emitSplitLanesTransform(KernelGenState* st) {
    if (st->status != 0) return;
    SplitShape s;
    s.t = laneTypesOf(st, st->splitLanes);
    s.L = lengthOf(st);
    s.stride = st->uploadStride.intValue;
    s.items = groupX(st);
    if (!covered(st, s)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    declareLocals(st, s);
    groupStart(st, s, kMemoryRead);
    int64_t Ls = 1, lutOffset = 0;
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) {
        int64_t R = st->stageRadix[i];
        std::string from = i % 2 ? "lanes0" : "lanes1", to = i % 2 ? "lanes1" : "lanes0";
        SplitStage g{R, Ls, lutOffset, i == 0, i + 1 == st->stageCount, from, to};
        if (i > 0) emitBarrier(st);
        emitSplitStage(st, s, g);
        if (i >= 1) lutOffset += Ls * twiddleStageBlocks(R, 0);
        Ls *= R;
    }
}

}  // namespace spekt::internal
