// The steps of the in-kernel real-to-complex kernels around the complex
// stages: before the stages of a complex-to-real kernel (type 600) the half
// spectrum is expanded to the full conjugate-symmetric sequence; after the
// stages of a real-to-complex kernel that packed two real sequences into
// one complex sequence (type 500 with r2cPackingHere) the two spectra are
// separated. Both work on the rows of sdata that the read (or the last
// stage) left there.
#pragma once

namespace spekt::internal {


struct KernelGenState;

// Expands each row's half spectrum X1[0 .. M/2] (and, with packing, X2 in
// the next M/2 + 1 elements of the row) into element t + i*T of
// X1 + i*X2 in temp[i]. Decides directInput: the registers feed the first
// stage when they already hold its elements; otherwise they go back to sdata.
void emitComplexToRealPacking(KernelGenState* st, int type);

// Each row holds Z, the transform of A + i*B; item c of the group's
// rows * 2P items (P = M/2 + 1) goes to temp[e] of pass e: A's spectrum E[k]
// for the first P items of a row, B's spectrum O[k] for the next P.
// Sets directOutput, so the write takes the registers.
void emitRealToComplexUnpacking(KernelGenState* st, int type);

}  // namespace spekt::internal
