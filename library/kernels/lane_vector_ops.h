// Statements on lane vectors: a complex register of the lane form is two
// vectors of `lanes` reals, its real parts and its imaginary parts, named
// "<base>r" and "<base>i". Their loads and stores (lane_vector_direct.h)
// move whole vectors between them and the split shared planes or the
// interleaved global buffers, so the compiler sees packed loads, stores and
// arithmetic.
#pragma once

#include <cstdint>
#include <string>

#include "core/kernel_gen_state.h"

namespace spekt::internal {


// Type names and sizes one lane-form kernel writes with.
struct LaneTypes {
    int64_t lanes;
    std::string real;      // compute real ("float", "double")
    std::string input;     // real of the input buffer
    std::string output;    // real of the output buffer
    std::string index;     // unsigned index type
    std::string mask;      // unsigned integer of a compute real's size (shuffle masks)
    const char* suffix;    // literal suffix of the compute real
};

LaneTypes laneTypesOf(KernelGenState* st, int64_t lanes);

// The unsigned integer of an element of `elementBytes` bytes, as shuffle
// masks take it.
std::string shuffleMaskOf(int64_t elementBytes);
// "float8" for (float, 8).
std::string vectorType(const std::string& real, int64_t lanes);
// The lane selector ".s3" of lane 3.
std::string laneSelector(int64_t lane);

// Declares a register without a value: registers live only inside one
// stage, so nothing of them is kept across a barrier.
void declareLaneComplex(KernelGenState* st, const LaneTypes& t, const std::string& base);
// x = lanes consecutive complex elements of `buffer` from element `at`, read
// as two whole vectors of reals (at must be a multiple of lanes / 2 and the
// buffer aligned: a CPU compiler splits vload of a wide vector into pieces)
// and separated into their parts by two shuffles.
void loadLanesAligned(KernelGenState* st, const LaneTypes& t, const std::string& x, const std::string& buffer,
                      const std::string& at);
// The same for a store of x.
void storeLanesAligned(KernelGenState* st, const LaneTypes& t, const std::string& buffer, const std::string& at,
                       const std::string& x);
// Transposes the lanes x lanes reals <x[i]><part> (i a register, e a lane):
// afterwards register i holds in lane e what register e held in lane i.
void transposeLanes(KernelGenState* st, const LaneTypes& t, const std::string* x, const char* part);
// The same on `count` vectors x[i] of `count` units of `width` elements each
// (type the vectors' type, mask the unsigned type of their elements' size).
void transposeUnits(KernelGenState* st, const std::string& type, const std::string& mask, const std::string* x,
                    int64_t count, int64_t width);

// x *= w, with w conjugated when `conjugate` (tw is scratch).
void multiplyLanes(KernelGenState* st, const std::string& x, const std::string& w, bool conjugate,
                   const std::string& tw);
// x *= w for a scalar complex variable w (w.x + i w.y) that every lane
// shares, conjugated when `conjugate`.
void multiplyLanesShared(KernelGenState* st, const std::string& x, const std::string& w, bool conjugate,
                         const std::string& tw);
// r = a * b (r differs from a and b).
void productLanes(KernelGenState* st, const std::string& r, const std::string& a, const std::string& b);
// x *= a constant complex value per lane (cosines and sines of every lane),
// held in the register `factor`.
void multiplyLanesConstant(KernelGenState* st, const LaneTypes& t, const std::string& x, const long double* c,
                           const long double* s, const std::string& tw, const std::string& factor);
// x *= (c + i s), one constant for every lane.
void multiplyLanesScalar(KernelGenState* st, const LaneTypes& t, const std::string& x, long double c,
                         long double s, const std::string& tw);
// x *= factor (a real constant).
void scaleLanes(KernelGenState* st, const LaneTypes& t, const std::string& x, long double factor);
// (a, b) = (a + b, a - b); with `rotate` b is first multiplied by -i (or by
// +i when `inverse`).
void butterflyLanes(KernelGenState* st, const std::string& a, const std::string& b, bool rotate, bool inverse,
                    const std::string& tw);

}  // namespace spekt::internal
