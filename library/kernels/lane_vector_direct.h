// Lane-vector accesses written as plain dereferences of whole vectors rather
// than vloadN/vstoreN. A CPU compiler (PoCL) takes those built-ins from its
// library, which splits them into two-element pieces and shuffles; the
// kernels that move all their data through them (sequencesAcrossLanes) spent
// most of their first launch recombining the pieces. A dereference is one
// vector load or store from the start.
#pragma once

#include <cstdint>
#include <string>

#include "core/kernel_gen_state.h"
#include "kernels/lane_vector_ops.h"

namespace spekt::internal {


// The shared arrays <array>Re and <array>Im of `count` reals, aligned to one
// vector of t.lanes reals, so that a vector at a multiple of t.lanes may be
// dereferenced.
void declareLanePlanes(KernelGenState* st, const LaneTypes& t, const std::string& array, int64_t count);
// The function laneLoad(at) = the vector of t.lanes reals at `at` of a
// shared array. A function whose calls pass no vector as wide as a double8
// gets (from clang, for PoCL) registers of half that width, so a stage of
// double8 lanes that only dereferenced its planes ran in halves and spilled;
// loading through this call keeps it at the full width.
void declarePlaneLoad(KernelGenState* st, const LaneTypes& t);
// x = <array>Re/<array>Im[at .. at + lanes) (through laneLoad); `at` a
// multiple of lanes.
void loadLanesPlane(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& array,
                    const std::string& at);
void storeLanesPlane(KernelGenState* st, const LaneTypes& t, const std::string& array, const std::string& at,
                     const std::string& x);
// Stores one vector made of chosen lanes of several registers: element e of
// the stored vector is lane lane[e] of register source[e]; `at` a multiple
// of lanes.
void storeGatheredPlane(KernelGenState* st, const LaneTypes& t, const std::string& array, const std::string& at,
                        const std::string* source, const int64_t* lane);

// The typedefs laneWideIn, laneWideOut and laneWideTable: 2 lanes reals of
// the input and the output buffers and of the twiddle table, aligned only as
// one complex element of them, so that a load or store of lanes complex
// elements at any element is one access.
void declareWideTypes(KernelGenState* st, const LaneTypes& t);
// x = lanes consecutive complex elements of the interleaved global `buffer`
// from element `at` (an expression), in the compute type.
void loadLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& buffer,
                   const std::string& at);
void storeLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& buffer, const std::string& at,
                    const std::string& x);
// z (a vector of 2 lanes output reals) = x converted to the output type with
// its real and imaginary parts interleaved, as the buffer holds them.
void interleaveLanesWide(KernelGenState* st, const LaneTypes& t, const std::string& z, const std::string& x);
// One laneWideOut store of z at element `at` of `buffer`.
void storeWide(KernelGenState* st, const std::string& buffer, const std::string& at, const std::string& z);
// The same load from the twiddle table (compute reals).
void loadLanesTable(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& at);

// The types and laneLoad above, at file scope, for a kernel of `lanes` lanes.
void emitLaneAccessFunctions(KernelGenState* st, int64_t lanes);

}  // namespace spekt::internal
