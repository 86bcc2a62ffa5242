// The transposed write of the first kernel of a split axis in lanes (see
// lane_vector_split_first.h).
#include "kernels/lane_vector_split_first.h"
#include "kernels/split_lanes.h"

#include "core/element_sizes.h"
#include "kernels/generator_helpers.h"
#include "kernels/lane_vector_direct.h"
#include "kernels/memory_access.h"
#include "kernels/memory_layout.h"

namespace spekt::internal {


namespace {

std::string num(int64_t v) { return std::to_string(v); }

// r: the second kernel's length with three kernels (the digit the output
// order interleaves), else 1.
int64_t interleave(const KernelGenState* st) {
    int64_t L = lengthOf(st);
    int64_t r = L > 0 ? st->lastUploadStride / L : 1;
    return r < 1 ? 1 : r;
}

int64_t sequencesOfRow(const KernelGenState* st) { return st->axisLength.intValue / lengthOf(st); }

}  // namespace

int64_t splitFirstSequenceStride(const KernelGenState* st) { return interleave(st) * lengthOf(st); }

void emitSplitFirstOffsets(KernelGenState* st, const LaneTypes& t) {
    int64_t L = lengthOf(st), r = interleave(st), M = sequencesOfRow(st);
    const char* index = t.index.c_str();
    emitAssign(st, &st->shiftX, &st->groupId[0]);
    if (st->useWorkGroupShift[0]) emitAdd(st, &st->shiftX, &st->shiftX, &st->workGroupShift[0]);
    // Group x takes t = x % r + r * ((x / r) * lanes + s), s < lanes.
    appendFormatted(st, "%s laneDigit = %s %% %lli;\n%s laneBlock = (%s / %lli) * %lli;\n", index, st->shiftX.name,
                    (long long)r, index, st->shiftX.name, (long long)r, (long long)t.lanes);
    emitSplitRowOffset(st, kMemoryRead);
    appendFormatted(st, "%s laneIn = (laneDigit + laneBlock * %lli) * %lli + %s;\n", index, (long long)r,
                    (long long)L, st->shiftZ.name);
    emitSplitRowOffset(st, kMemoryWrite);
    appendFormatted(st, "%s laneOut = laneDigit * %lli + laneBlock + %s;\n", index, (long long)(M / r),
                    st->shiftZ.name);
}

// Unit u of an item: positions [p, p + lanes) of all the group's sequences,
// read as one vector per sequence and part, interleaved into one vector of
// complex elements per sequence, transposed by complex elements into one
// vector per position (element s = sequence s) and stored at laneOut +
// position * M. Interleaving first halves the vectors the transposition
// moves: with the two planes turned apart and interleaved afterwards, the
// CPU compiler's pass of this kernel (131072 single, 4 cores) took about
// 12 % longer.
void emitSplitFirstWrite(KernelGenState* st, const LaneTypes& t, const std::string& array, int64_t items) {
    int64_t L = lengthOf(st), M = sequencesOfRow(st);
    int64_t blocks = L / t.lanes;
    int64_t units = ceilDiv(blocks, items);
    std::string wide = vectorType(t.output, 2 * t.lanes);
    std::string mask = shuffleMaskOf(elementBytesOfType(st->outputMemRealType));
    std::string z[16];
    appendFormatted(st, "{\n");
    declareLaneComplex(st, t, "y");
    for (int64_t s = 0; s < t.lanes; s++) {
        z[s] = "z" + num(s);
        appendFormatted(st, "%s %s;\n", wide.c_str(), z[s].c_str());
    }
    for (int64_t u = 0; u < units; u++) {
        appendFormatted(st, "laneUnit = laneItem + %lli;\n", (long long)(u * items));
        appendFormatted(st, "if (laneUnit < %lli) {\n", (long long)blocks);
        appendFormatted(st, "laneB = laneUnit * %lli;\n", (long long)t.lanes);
        for (int64_t s = 0; s < t.lanes; s++) {
            loadLanesPlane(st, t, "y", array, "laneB + " + num(s * L));
            interleaveLanesWide(st, t, z[s], "y");
        }
        transposeUnits(st, wide, mask, z, t.lanes, 2);
        appendFormatted(st, "laneAt = laneOut + laneB * %lli;\n", (long long)M);
        for (int64_t e = 0; e < t.lanes; e++) storeWide(st, "outputs", "laneAt + " + num(e * M), z[e]);
        appendFormatted(st, "}\n");
    }
    appendFormatted(st, "}\n");
}

}  // namespace spekt::internal
