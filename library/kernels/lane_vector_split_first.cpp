// The transposed write of the first kernel of a split axis in lanes (see
// lane_vector_split_first.h).
#include "kernels/lane_vector_split_first.h"
#include "kernels/split_lanes.h"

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
// read as one vector per sequence, transposed into one vector per position
// (lane s = sequence s) and stored at laneOut + position * M.
void emitSplitFirstWrite(KernelGenState* st, const LaneTypes& t, const std::string& array, int64_t items) {
    int64_t L = lengthOf(st), M = sequencesOfRow(st);
    int64_t blocks = L / t.lanes;
    int64_t units = ceilDiv(blocks, items);
    std::string y[16];
    appendFormatted(st, "{\n");
    for (int64_t s = 0; s < t.lanes; s++) {
        y[s] = "y" + num(s);
        declareLaneComplex(st, t, y[s]);
    }
    for (int64_t u = 0; u < units; u++) {
        appendFormatted(st, "laneUnit = laneItem + %lli;\n", (long long)(u * items));
        appendFormatted(st, "if (laneUnit < %lli) {\n", (long long)blocks);
        appendFormatted(st, "laneB = laneUnit * %lli;\n", (long long)t.lanes);
        for (int64_t s = 0; s < t.lanes; s++) loadLanesPlane(st, t, y[s], array, "laneB + " + num(s * L));
        transposeLanes(st, t, y, "r");
        transposeLanes(st, t, y, "i");
        appendFormatted(st, "laneAt = laneOut + laneB * %lli;\n", (long long)M);
        for (int64_t e = 0; e < t.lanes; e++)
            storeLanesWide(st, t, "outputs", "laneAt + " + num(e * M), y[e]);
        appendFormatted(st, "}\n");
    }
    appendFormatted(st, "}\n");
}

}  // namespace spekt::internal
