// Pieces both Rader stage generators use: the stage record, power and
// kernel lookups, the stage twiddle, positions in shared memory and the
// self-sorted output place.
#pragma once

#include <cstdint>

#include "core/rader_prime.h"
#include "kernels/generator_helpers.h"

namespace spekt::internal {


struct RaderStage {
    const RaderPrime* record;
    int64_t recordIndex;  // names of the record's constant tables
    int64_t p;
    int64_t N;            // transformLength
    int64_t B;            // Rader transforms in the sequence: N / p
    int64_t S;            // subLength: product of the earlier radices
    int64_t lutOffset;    // the stage's twiddle region
    double baseAngle;     // -pi/S forward, +pi/S inverse
    bool inverse;
    bool strided;         // transform along work-group y
    CodeValue* L;         // the thread's index along the transform
    int64_t n;            // threads along the transform
    bool last;            // the kernel's last stage
    long double scale;    // the outputs are divided by it (1: not scaled)
};

// Fills the stage for the record of `prime` (the last record with that
// prime) when its method is `method`. Status 6 and false when there is no
// such record, the kernel has several register groups, or the state lacks
// what the stage needs.
bool beginRaderStage(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                     int64_t prime, int64_t method, RaderStage* r);

// result = g^e mod p, e in [0, p-1] held in `index` (changed).
void emitRaderPower(KernelGenState* st, const RaderStage& r, CodeValue* result, CodeValue* index);
// w = kernel entry k, k held in `index` (changed): the kernel spectrum
// divided by p - 1 (method 0) or b[k] (method 1).
void emitRaderKernelEntry(KernelGenState* st, const RaderStage& r, CodeValue* w, CodeValue* index);

// sdataID, a position of the thread's sequence, moved into the shared
// layout in force (row of the sequence, or stride and column).
void mapToSharedLayout(KernelGenState* st, CodeValue* rowScratch);
// sdataID = position of element `j` of transform `b` (j*B + b), mapped.
void elementPosition(KernelGenState* st, const RaderStage& r, const CodeValue* j, const CodeValue* b,
                     CodeValue* rowScratch);
// reg = reg * exp(-+2 pi i s j / (p S)), the twiddle of element j of a
// transform whose place in its butterfly is s; nothing when S is 1.
void applyStageTwiddle(KernelGenState* st, const RaderStage& r, CodeValue* reg, const CodeValue* s,
                       const CodeValue* j);
// base = (b - s)*p + s with s = b mod S (also left in `s`): where output 0
// of transform b goes.
void emitOutputBase(KernelGenState* st, const RaderStage& r, CodeValue* base, CodeValue* s,
                    const CodeValue* b);
// sdataID = base + j*S, mapped; j a variable or a constant.
void outputPosition(KernelGenState* st, const RaderStage& r, const CodeValue* base, const CodeValue* j,
                    CodeValue* rowScratch);
// reg = reg / scale where the stage normalises.
void scaleOutput(KernelGenState* st, const RaderStage& r, CodeValue* reg);
// Before the outputs are stored: a strided kernel stores them with the
// distance the next stage (or the write, after the last stage) reads with.
void useOutputLayout(KernelGenState* st, const RaderStage& r);

// The results of a Rader stage that waited in its work area (x[0] + c[q] at
// (q + 1)*B + b, X[0] at b) go to their self-sorted places: every thread
// loads its share of the sequence, passes a barrier and stores it.
void emitRaderWorkAreaOutputs(KernelGenState* st, const RaderStage& r);

// The thread's k-th work item of `count` spread over the n threads
// (item = L + k*n): opens the guard when the last round is partial and
// returns whether it did.
bool openWorkItem(KernelGenState* st, const RaderStage& r, int64_t k, int64_t count);

}  // namespace spekt::internal
