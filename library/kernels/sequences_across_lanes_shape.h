// The shape of a kernel of neighbouring sequences as vector lanes (see
// sequences_across_lanes.h), shared by its body and by the functions that
// hold its units.
#pragma once

#include <cstdint>
#include <string>

#include "core/kernel_gen_state.h"
#include "kernels/lane_vector_ops.h"

namespace spekt::internal {


// The widest lanes: two vectors of reals per load of W complex values.
constexpr int64_t kAcrossMaxLanes = 8;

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
    std::string from, to;  // shared arrays the stage reads and writes
};

// The shape of the state's kernel; false where the form does not cover it.
bool acrossShapeOf(KernelGenState* st, AcrossShape* s);
// Stage i: its radix, sub-transform length, table offset and arrays.
AcrossStage acrossStage(const KernelGenState* st, int64_t i);
// The shared array the last stage leaves the sequences in.
std::string acrossLastArray(const KernelGenState* st);

// "laneRow3" of sequence 3: the global element where it starts.
std::string acrossRow(int64_t e);
// Units of the item among `count` of a step: ceil(count / items).
int64_t acrossUnits(const AcrossShape& s, int64_t count);

// The functions the body calls once per unit, written before the kernel:
// one unit of the read and of the write moves a block of W positions of all
// W sequences, one of stage i runs one butterfly. Each is written once and
// called per unit, so the CPU compiler optimises a unit's text once, not
// once per unit and stage inside one huge function (most of the form's
// first launch went there).
void emitAcrossUnitFunctions(KernelGenState* st, const AcrossShape& s);
// "laneReadBlock(inputs, lane0Re, ...);" and the others, for laneUnit.
void callAcrossReadBlock(KernelGenState* st, const AcrossShape& s);
void callAcrossStage(KernelGenState* st, const AcrossShape& s, const AcrossStage& g, int64_t i);
void callAcrossWriteBlock(KernelGenState* st, const AcrossShape& s, const std::string& from);

}  // namespace spekt::internal
