// Whole sequences inside one vector (see sequences_in_vector.h). Lane l of
// the vector holds part l % 2 (real, imaginary) of position (l / 2) % N of
// sequence (l / 2) / N.
#include "kernels/sequences_in_vector.h"

#include <string>

#include "core/host_quad.h"
#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_ops.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"
#include "kernels/stage_normalisation.h"

namespace spekt::internal {


namespace {

constexpr int64_t kMaxReals = 16;
constexpr const char* kVector = "seq";

struct VectorShape {
    LaneTypes t;     // t.lanes: reals of the vector
    int64_t N;       // sequence length
    int64_t shared;  // sequences in the vector
};

int64_t positionOf(const VectorShape& s, int64_t lane) { return (lane / 2) % s.N; }

std::string maskOf(const VectorShape& s, const int64_t* index) {
    std::string text = "(" + vectorType(s.t.mask, s.t.lanes) + ")(";
    for (int64_t l = 0; l < s.t.lanes; l++) text += (l ? ", " : "") + std::to_string(index[l]);
    return text + ")";
}

// Appends "(float16)(v0, v1, ...)", one constant per lane.
void appendConstants(KernelGenState* st, const VectorShape& s, const long double* v) {
    appendFormatted(st, "(%s)(", vectorType(s.t.real, s.t.lanes).c_str());
    for (int64_t l = 0; l < s.t.lanes; l++) appendFormatted(st, "%s%.17Le%s", l ? ", " : "", v[l], s.t.suffix);
    appendFormatted(st, ")");
}

// shuffle(seq, mask) where lane l takes lane from[l].
std::string shuffled(const VectorShape& s, const int64_t* from) {
    return std::string("shuffle(") + kVector + ", " + maskOf(s, from) + ")";
}

// The elements a at positions without bit h and b at the position h further
// become a + b and a - b: with its partner beside every element,
// seq = partner + sign * seq, the sign -1 where bit h is set.
void butterfly(KernelGenState* st, const VectorShape& s, int64_t h) {
    int64_t from[kMaxReals];
    long double sign[kMaxReals];
    for (int64_t l = 0; l < s.t.lanes; l++) {
        from[l] = l ^ (2 * h);
        sign[l] = (positionOf(s, l) & h) ? -1 : 1;
    }
    appendFormatted(st, "%s = fma(%s, ", kVector, kVector);
    appendConstants(st, s, sign);
    appendFormatted(st, ", %s);\n", shuffled(s, from).c_str());
}

// Decimation in frequency: element p + h (p < h) of each block of 2 h then
// takes w_2h^p. (a + i b)(c + i d) = (a c - b d) + i (b c + a d), so with the
// parts swapped, seq = swapped * (-d, d) + seq * (c, c).
void twiddles(KernelGenState* st, const VectorShape& s, int64_t h) {
    int64_t from[kMaxReals];
    long double c[kMaxReals], d[kMaxReals];
    for (int64_t l = 0; l < s.t.lanes; l++) {
        int64_t p = positionOf(s, l);
        CosSin w = cosSinPiRatioHigh((p & h) ? 2 * (p & (h - 1)) : 0, 2 * h);
        long double sine = st->inverseStages ? w.sin.high : -w.sin.high;
        from[l] = l ^ 1;
        c[l] = w.cos.high;
        d[l] = (l % 2) ? sine : -sine;
    }
    appendFormatted(st, "%s = fma(%s, ", kVector, shuffled(s, from).c_str());
    appendConstants(st, s, d);
    appendFormatted(st, ", %s * ", kVector);
    appendConstants(st, s, c);
    appendFormatted(st, ");\n");
}

int64_t bitReversed(int64_t p, int64_t N) {
    int64_t r = 0;
    for (int64_t b = 1; b < N; b *= 2) r = r * 2 + ((p & b) ? 1 : 0);
    return r;
}

// Output k lies at position bitReversed(k).
void naturalOrder(KernelGenState* st, const VectorShape& s) {
    if (s.N <= 2) return;
    int64_t from[kMaxReals];
    for (int64_t l = 0; l < s.t.lanes; l++) {
        int64_t start = (l / 2) - positionOf(s, l);
        from[l] = 2 * (start + bitReversed(positionOf(s, l), s.N)) + l % 2;
    }
    appendFormatted(st, "%s = %s;\n", kVector, shuffled(s, from).c_str());
}

// inoutID = the first element of the item's vector on the side of
// `direction`, inoutID_y = the item's vector along the second dimension. The
// higher dimensions come first: they use inoutID_y as scratch.
void vectorStart(KernelGenState* st, const VectorShape& s, int direction) {
    CodeValue zero = immediate(0);
    emitAssign(st, &st->shiftZ, &zero);
    emitHigherDimensionOffsets(st, direction, false);
    emitAssign(st, &st->shiftY, &st->groupId[1]);
    if (st->useWorkGroupShift[1]) emitAdd(st, &st->shiftY, &st->shiftY, &st->workGroupShift[1]);
    mulImmediate(st, &st->shiftY, &st->shiftY, groupY(st));
    emitAdd(st, &st->inoutID_y, &st->shiftY, &st->localId[1]);
    const CodeValue* strides = direction == kMemoryRead ? st->inputStride : st->outputStride;
    mulImmediate(st, &st->inoutID, &st->inoutID_y, s.shared);
    emitMul(st, &st->inoutID, &st->inoutID, &strides[1], nullptr);
    emitAdd(st, &st->inoutID, &st->inoutID, &st->shiftZ);
}

void load(KernelGenState* st, const VectorShape& s) {
    std::string type = vectorType(s.t.real, s.t.lanes);
    std::string memory = vectorType(s.t.input, s.t.lanes);
    appendFormatted(st, "%s = convert_%s(*(__global const %s*)(inputs + %s));\n", kVector, type.c_str(),
                    memory.c_str(), st->inoutID.name);
}

void store(KernelGenState* st, const VectorShape& s) {
    std::string memory = vectorType(s.t.output, s.t.lanes);
    appendFormatted(st, "*(__global %s*)(outputs + %s) = convert_%s(%s);\n", memory.c_str(), st->inoutID.name,
                    memory.c_str(), kVector);
}

void transform(KernelGenState* st, const VectorShape& s) {
    for (int64_t h = s.N / 2; h >= 1; h /= 2) {
        butterfly(st, s, h);
        if (h > 1) twiddles(st, s, h);
    }
    naturalOrder(st, s);
    long double scale = stageScaleLength(st, 1, st->inverseStages ? 1.0 : -1.0);
    if (scale != 1) {
        long double factor[kMaxReals];
        for (int64_t l = 0; l < s.t.lanes; l++) factor[l] = 1.0L / scale;
        appendFormatted(st, "%s = %s * ", kVector, kVector);
        appendConstants(st, s, factor);
        appendFormatted(st, ";\n");
    }
}

}  // namespace

void emitSequencesInVectorTransform(KernelGenState* st) {
    if (st->status != 0) return;
    VectorShape s;
    s.N = lengthOf(st);
    s.t = laneTypesOf(st, 2 * st->sequenceInLanes);
    s.shared = s.N > 0 ? st->sequenceInLanes / s.N : 0;
    if (s.N < 2 || s.shared < 1 || s.shared * s.N != st->sequenceInLanes || s.t.lanes > kMaxReals) {
        setStatus(st, kGenUnsupported);
        return;
    }
    appendFormatted(st, "%s %s;\n", vectorType(s.t.real, s.t.lanes).c_str(), kVector);
    // The last group may reach past the last vector.
    int64_t vectors = st->axisSizes[1].intValue / s.shared;
    bool partial = vectors % groupY(st) != 0;
    vectorStart(st, s, kMemoryRead);
    if (partial) ifLessImmediate(st, &st->inoutID_y, vectors);
    load(st, s);
    transform(st, s);
    vectorStart(st, s, kMemoryWrite);
    store(st, s);
    if (partial) emitEnd(st);
}

}  // namespace spekt::internal
