// The pass structure shared by the cosine steps of types I to III: the work
// group's threads walk the elements of its sequences in passes, each pass
// one element per thread, as the reading step filled the registers.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct KernelGenState;
struct CodeValue;

struct CosinePasses {
    // Strided enumeration: the transform runs along local y and local x
    // picks the sequence, combinedID is the element itself. Otherwise the
    // group's threads run linearly over its sequences' elements.
    bool strided;
    int64_t length;  // elements walked per sequence
    int64_t rows;    // sequences of the group (linear enumeration)
    int64_t count;   // passes
};

CosinePasses cosinePasses(const KernelGenState* st, int64_t length, bool strided);

// combinedID of pass p, and the guard of a pass that runs past the
// elements. Returns whether a guard was opened (close it with emitEnd).
bool openCosinePass(KernelGenState* st, const CosinePasses& w, int64_t p);

// The passes of the group hold at least one first element (k = 0) of a
// sequence in pass p.
bool cosinePassHoldsFirst(const KernelGenState* st, const CosinePasses& w, int64_t p);

// r = the sdata position of element `e` (an index variable, or r itself)
// of combinedID's sequence; `scratch` takes the row term. Linear
// enumeration: the row is combinedID / length.
void cosineRowAddress(KernelGenState* st, const CosinePasses& w, CodeValue* r, const CodeValue* e,
                      CodeValue* scratch);

// The length a step works on: the transform length, or the prefix limit of
// the side (before the stages the read side, after them the write side).
int64_t cosineStepLength(const KernelGenState* st, int index);

}  // namespace spekt::internal
