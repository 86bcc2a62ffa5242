// Neighbouring sequences as vector lanes (see sequences_across_lanes.h).
// Stockham stages between two shared arrays, turn about, as in the lane form
// of one sequence; position p of the W sequences is the vector at p * W, so
// no access ever depends on how a butterfly falls against the vector width,
// and a length of any factors runs the same way. Each unit of the read, of a
// stage and of the write is a call of its function
// (sequences_across_lanes_units.cpp); no register lives across a barrier.
#include "kernels/sequences_across_lanes.h"

#include <string>

#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/sequences_across_lanes_shape.h"
#include "tables/twiddle_layout.h"

namespace spekt::internal {


namespace {

std::string num(int64_t v) { return std::to_string(v); }

std::string valueText(const CodeValue& v) {
    return isConstant(&v) ? std::to_string(v.intValue) : std::string(v.name != nullptr ? v.name : "");
}

bool partialGroups(const AcrossShape& s) { return s.sequences % s.W != 0; }

std::string arrayOfStage(int64_t i) { return i % 2 ? "lane1" : "lane0"; }

void declareLocals(KernelGenState* st, const AcrossShape& s) {
    declareLanePlanes(st, s.t, "lane0", s.N * s.W);
    declareLanePlanes(st, s.t, "lane1", s.N * s.W);
    const char* index = s.t.index.c_str();
    appendFormatted(st, "%s laneItem = %s;\n%s laneUnit = 0;\n%s laneAt = 0;\n", index, st->localId[0].name, index,
                    index);
    for (int64_t e = 0; e < s.W; e++) appendFormatted(st, "%s %s = 0;\n", index, acrossRow(e).c_str());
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
        appendFormatted(st, "%s = (%s) * %s + shiftZ;\n", acrossRow(e).c_str(), sequence.c_str(), stride.c_str());
    }
}

// Opens "if (unit < count) {" for unit `unit` of the item.
void openUnit(KernelGenState* st, const AcrossShape& s, int64_t unit, int64_t count) {
    appendFormatted(st, "laneUnit = laneItem + %lli;\n", (long long)(unit * s.items));
    appendFormatted(st, "if (laneUnit < %lli) {\n", (long long)count);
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

void readBlocks(KernelGenState* st, const AcrossShape& s) {
    int64_t blocks = s.N / s.W;
    for (int64_t u = 0; u < acrossUnits(s, blocks); u++) {
        openUnit(st, s, u, blocks);
        callAcrossReadBlock(st, s);
        appendFormatted(st, "}\n");
    }
}

void readTail(KernelGenState* st, const AcrossShape& s) {
    long long at = (long long)(s.N / s.W * s.W * s.W);
    const char* real = s.t.real.c_str();
    for (int64_t u = 0; u < acrossUnits(s, tailElements(s)); u++) {
        openUnit(st, s, u, tailElements(s));
        tailPosition(st, s, kMemoryRead);
        appendFormatted(st, "lane0Re[laneUnit + %lli] = (%s)inputs[laneAt].x;\n", at, real);
        appendFormatted(st, "lane0Im[laneUnit + %lli] = (%s)inputs[laneAt].y;\n}\n", at, real);
    }
}

void emitStage(KernelGenState* st, const AcrossShape& s, int64_t i) {
    AcrossStage g = acrossStage(st, i);
    for (int64_t u = 0; u < acrossUnits(s, s.N / g.R); u++) {
        openUnit(st, s, u, s.N / g.R);
        callAcrossStage(st, s, g, i);
        appendFormatted(st, "}\n");
    }
}

void writeBlocks(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    int64_t blocks = s.N / s.W;
    for (int64_t u = 0; u < acrossUnits(s, blocks); u++) {
        openUnit(st, s, u, blocks);
        callAcrossWriteBlock(st, s, from);
        appendFormatted(st, "}\n");
    }
}

void writeTail(KernelGenState* st, const AcrossShape& s, const std::string& from) {
    std::string complex = vectorType(s.t.output, 2);
    const char* out = s.t.output.c_str();
    long long at = (long long)(s.N / s.W * s.W * s.W);
    for (int64_t u = 0; u < acrossUnits(s, tailElements(s)); u++) {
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
    if (s.W < 2 || s.W > kAcrossMaxLanes || (s.W & (s.W - 1)) != 0 || st->stageCount < 1 || s.items < 1) return false;
    if (st->stageCount > 1 && !st->useTwiddleLUT) return false;
    for (int64_t i = 0; i < st->stageCount; i++)
        if (st->stageRader[i] != 0 || !laneMixedRadixCovered(st->stageRadix[i])) return false;
    return true;
}

}  // namespace

bool acrossShapeOf(KernelGenState* st, AcrossShape* s) {
    s->W = st->sequencesAcrossLanes;
    s->t = laneTypesOf(st, s->W);
    s->N = lengthOf(st);
    s->items = groupX(st);
    s->sequences = st->axisSizes[1].intValue;
    return covered(st, *s);
}

AcrossStage acrossStage(const KernelGenState* st, int64_t i) {
    int64_t L = 1, lutOffset = 0;
    for (int64_t j = 0; j < i; j++) {
        if (j >= 1) lutOffset += L * twiddleStageBlocks(st->stageRadix[j], 0);
        L *= st->stageRadix[j];
    }
    return AcrossStage{st->stageRadix[i], L, lutOffset, i == 0, arrayOfStage(i), arrayOfStage(i + 1)};
}

std::string acrossLastArray(const KernelGenState* st) { return arrayOfStage(st->stageCount); }

std::string acrossRow(int64_t e) { return "laneRow" + num(e); }

int64_t acrossUnits(const AcrossShape& s, int64_t count) { return ceilDiv(count, s.items); }

namespace {

// The kernel's shape, or false with the state marked unsupported (or
// already failed).
bool usableShape(KernelGenState* st, AcrossShape* s) {
    if (st->status != 0) return false;
    if (acrossShapeOf(st, s)) return true;
    setStatus(st, kGenUnsupported);
    return false;
}

}  // namespace

void emitSequencesAcrossLanesFunctions(KernelGenState* st) {
    AcrossShape s;
    if (usableShape(st, &s)) emitAcrossUnitFunctions(st, s);
}

void emitSequencesAcrossLanesTransform(KernelGenState* st) {
    AcrossShape s;
    if (!usableShape(st, &s)) return;
    declareLocals(st, s);
    sequenceRows(st, s, kMemoryRead);
    readBlocks(st, s);
    readTail(st, s);
    for (int64_t i = 0; i < st->stageCount && st->status == 0; i++) {
        emitBarrier(st);
        emitStage(st, s, i);
    }
    // In place, the write reaches global elements that other items read.
    emitGlobalBarrier(st);
    std::string last = acrossLastArray(st);
    sequenceRows(st, s, kMemoryWrite);
    writeBlocks(st, s, last);
    writeTail(st, s, last);
}

}  // namespace spekt::internal
