// One sequence per work-item in vectors of consecutive positions (see
// sequence_in_lanes.h).
#include "kernels/sequence_in_lanes.h"

#include <string>

#include "core/host_quad.h"
#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_ops.h"
#include "kernels/lane_vector_stages.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/sequences_in_vector.h"
#include "kernels/stage_normalisation.h"

namespace spekt::internal {


namespace {

constexpr int64_t kMaxRegisterDft = 16;  // emitLaneDft's largest radix

struct LaneSequence {
    LaneTypes t;
    int64_t N, W, M;  // length, lanes, registers (N = W M)
};

std::string reg(int64_t j) { return "v" + std::to_string(j); }

bool covered(const LaneSequence& s) {
    return s.W >= 2 && s.M >= s.W && s.M % s.W == 0 && s.M <= kMaxRegisterDft && s.W * s.M == s.N;
}

// inoutID = element 0 of the item's sequence on the side of `direction`,
// inoutID_y = the sequence. The offsets of the higher dimensions come first:
// they use inoutID_y as scratch.
void sequenceStart(KernelGenState* st, int direction) {
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    emitHigherDimensionOffsets(st, direction, false);
    emitAssign(st, &st->shiftY, &st->groupId[1]);
    if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
    mulImmediate(st, &st->shiftY, &st->shiftY, groupY(st));
    emitAdd(st, &st->inoutID_y, &st->shiftY, &st->localId[1]);
    const CodeValue* strides = direction == kMemoryRead ? st->inputStride : st->outputStride;
    emitMul(st, &st->inoutID, &st->inoutID_y, &strides[1], nullptr);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
}

std::string at(const KernelGenState* st, int64_t offset) {
    return std::string(st->inoutID.name) + " + " + std::to_string(offset);
}

// Register j = positions W j .. W j + W - 1.
void loadSequence(KernelGenState* st, const LaneSequence& s) {
    for (int64_t j = 0; j < s.M; j++) loadLanesAligned(st, s.t, reg(j), "inputs", at(st, j * s.W));
}

// Register k1 (output k1 of the DFTs over n1) times w_N^(n2 k1) in lane n2.
void twiddleRegisters(KernelGenState* st, const LaneSequence& s, const std::string* x) {
    long double c[16], sn[16];
    for (int64_t k1 = 1; k1 < s.M; k1++) {
        for (int64_t e = 0; e < s.W; e++) {
            CosSin w = cosSinPiRatioHigh(2 * e * k1, s.N);
            c[e] = w.cos.high;
            sn[e] = st->inverseStages ? w.sin.high : -w.sin.high;
        }
        multiplyLanesConstant(st, s.t, x[k1], c, sn, "lt", "lc");
    }
}

// Block b holds outputs k1 = b W + e (lane e) of every k2 (register).
void transformAndStoreBlock(KernelGenState* st, const LaneSequence& s, const std::string* x, int64_t b,
                            long double scale) {
    std::string block[16];
    for (int64_t e = 0; e < s.W; e++) block[e] = x[b * s.W + e];
    transposeLanes(st, s.t, block, "r");
    transposeLanes(st, s.t, block, "i");
    emitLaneDft(st, s.t, block, s.W, st->inverseStages != 0, "lt");
    for (int64_t k2 = 0; k2 < s.W; k2++) {
        if (scale != 1) scaleLanes(st, s.t, block[k2], 1.0L / scale);
        storeLanesAligned(st, s.t, "outputs", at(st, k2 * s.M + b * s.W), block[k2]);
    }
}

}  // namespace

void emitSequenceInLanesTransform(KernelGenState* st) {
    if (st->status != 0) return;
    if (lengthOf(st) <= st->sequenceInLanes) {
        emitSequencesInVectorTransform(st);
        return;
    }
    LaneSequence s;
    s.t = laneTypesOf(st, st->sequenceInLanes);
    s.N = lengthOf(st);
    s.W = st->sequenceInLanes;
    s.M = s.W > 0 ? s.N / s.W : 0;
    if (!covered(s)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    std::string x[kMaxRegisterDft];
    for (int64_t j = 0; j < s.M; j++) {
        x[j] = reg(j);
        declareLaneComplex(st, s.t, x[j]);
    }
    declareLaneComplex(st, s.t, "lt");
    declareLaneComplex(st, s.t, "lc");
    // The last group may reach past the last sequence.
    bool partial = st->axisSizes[1].intValue % groupY(st) != 0;
    sequenceStart(st, kMemoryRead);
    if (partial) emitIfLess(st, &st->inoutID_y, &st->axisSizes[1]);
    loadSequence(st, s);
    emitLaneDft(st, s.t, x, s.M, st->inverseStages != 0, "lt");
    twiddleRegisters(st, s, x);
    long double scale = stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0);
    sequenceStart(st, kMemoryWrite);
    for (int64_t b = 0; b < s.M / s.W; b++) transformAndStoreBlock(st, s, x, b, scale);
    if (partial) emitEnd(st);
}

}  // namespace spekt::internal
