/*
 * Emits the lookups, positions and scaling that the two Rader stage generators share.
 * beginRaderStage has to succeed first, because the other functions read the RaderStage it fills.
 * The position functions leave their result in st->sdataID, where the caller's next shared load or
 * store picks it up, so each position must be used before the next is built. Temporaries such as
 * w, LUTId, inoutID and angle belong to st and are overwritten freely. Tests on plain integers run
 * while the kernel is generated; tests on CodeValues become kernel code.
 */
#include "kernels/rader_support.h"

#include "core/host_quad.h"
#include "kernels/memory_access.h"
#include "kernels/stage_layout.h"
#include "kernels/stage_normalisation.h"

namespace spekt::internal {


namespace {

int64_t recordOf(const KernelGenState* st, int64_t prime) {
    int64_t found = -1;
    for (int64_t i = 0; i < st->raderCount; i++)
        if (st->raderRecords[i].prime == prime) found = i;
    return found;
}

// sdataID = j * step + base, mapped; j a variable or a constant.
void scaledPosition(KernelGenState* st, const CodeValue* j, int64_t step, const CodeValue* base,
                    CodeValue* rowScratch) {
    // A constant j folds into one addition: j = 3 with step 8 emits base + 24. The variable path
    // writes sdataID before it reads base, so base must not be sdataID itself.
    if (isConstant(j)) {
        addImmediate(st, &st->sdataID, base, j->intValue * step);
    } else {
        mulImmediate(st, &st->sdataID, j, step);
        emitAdd(st, &st->sdataID, &st->sdataID, base);
    }
    mapToSharedLayout(st, rowScratch);
}

bool refuse(KernelGenState* st) {
    setStatus(st, kGenUnsupported);
    return false;
}

}  // namespace

bool beginRaderStage(KernelGenState* st, int64_t subLength, int64_t lutOffset, double baseAngle,
                     int64_t prime, int64_t method, RaderStage* r) {
    // An earlier error keeps its own status instead of being replaced by kGenUnsupported.
    if (st->status != 0) return false;
    int64_t index = st->raderRecords != nullptr ? recordOf(st, prime) : -1;
    if (index < 0 || st->raderRecords[index].method != method || prime < 3) return refuse(st);
    // subLength is checked here because the remainder below would otherwise divide by zero.
    if (st->registerMultiplier > 1 || st->temp == nullptr || subLength < 1) return refuse(st);
    int64_t N = lengthOf(st);
    if (N % prime != 0 || N % (prime * subLength) != 0) return refuse(st);
    *r = RaderStage{};
    r->record = &st->raderRecords[index];
    r->recordIndex = index;
    r->p = prime;
    r->N = N;
    r->B = N / prime;
    r->S = subLength;
    r->lutOffset = lutOffset;
    r->baseAngle = baseAngle;
    // Any angle that is not negative, zero included, selects the inverse direction.
    r->inverse = !(baseAngle < 0);
    r->strided = st->kernelVariant != 0;
    // L points into st, as record points into its table, so r is usable only while both stay in
    // place.
    r->L = r->strided ? &st->localId[1] : &st->localId[0];
    r->n = r->strided ? groupY(st) : groupX(st);
    // With N = 40, p = 5 and S = 4, B is 8 and p * S = 20 differs from N, so a later stage
    // follows.
    r->last = subLength * prime == N;
    r->scale = stageScaleLength(st, subLength, baseAngle);
    // The inner butterflies read their twiddles from the table, never from
    // a block staged in sdata.
    st->sharedLUT = 0;
    return true;
}

void emitRaderPower(KernelGenState* st, const RaderStage& r, CodeValue* result, CodeValue* index) {
    // Mode 2 keeps the powers of all primes in one table and shifts index to this prime's part;
    // otherwise each record has its own table and index stays unchanged.
    if (st->raderPowMode == 2) {
        addImmediate(st, index, index, r.record->powOffset);
        emitGlobalLoad(st, result, &st->gPow, index);
        return;
    }
    if (st->raderPowTables == nullptr) {
        setStatus(st, kGenUnsupported);
        return;
    }
    emitGlobalLoad(st, result, &st->raderPowTables[r.recordIndex], index);
}

void emitRaderKernelEntry(KernelGenState* st, const RaderStage& r, CodeValue* w, CodeValue* index) {
    if (st->raderKernelsInConstants) {
        // The two halves come from separate tables, so w must already have parts to load them
        // into.
        if (st->raderKernelsReal == nullptr || st->raderKernelsImag == nullptr || !hasParts(w)) {
            setStatus(st, kGenUnsupported);
            return;
        }
        emitGlobalLoad(st, &w->parts[0], &st->raderKernelsReal[r.recordIndex], index);
        emitGlobalLoad(st, &w->parts[1], &st->raderKernelsImag[r.recordIndex], index);
        return;
    }
    addImmediate(st, index, index, r.record->lutKernelOffset);
    emitGlobalLoad(st, w, &st->twiddleLUT, index);
}

void mapToSharedLayout(KernelGenState* st, CodeValue* rowScratch) {
    if (st->kernelVariant != 0) {
        stridedAddress(st);
        return;
    }
    paddedAddress(st);
    rowOffset(st, rowScratch);
}

void elementPosition(KernelGenState* st, const RaderStage& r, const CodeValue* j, const CodeValue* b,
                     CodeValue* rowScratch) {
    // With B = 8, element 3 of transform 2 is at 3 * 8 + 2 = 26 before mapping.
    scaledPosition(st, j, r.B, b, rowScratch);
}

void applyStageTwiddle(KernelGenState* st, const RaderStage& r, CodeValue* reg, const CodeValue* s,
                       const CodeValue* j) {
    // Callers compute s only when S exceeds 1, so this return must come before any use of it.
    if (r.S == 1) return;
    if (st->useTwiddleLUT) {
        // Entry s*p + j of the stage region holds exp(+2 pi i s j / (p S)).
        mulImmediate(st, &st->LUTId, s, r.p);
        addImmediate(st, &st->LUTId, &st->LUTId, r.lutOffset);
        emitAdd(st, &st->LUTId, &st->LUTId, j);
        emitGlobalLoad(st, &st->w, &st->twiddleLUT, &st->LUTId);
        // The table stores the positive exponent, so the forward direction needs the conjugate.
        if (!r.inverse) emitConjugate(st, &st->w, &st->w);
    } else {
        // baseAngle already carries the sign, so no conjugate follows: S = 4 and p = 5 forward
        // give -pi/10, which is -2 pi/20.
        CodeValue step = realImmediate(st, 2.0L * (long double)r.baseAngle / (long double)r.p);
        emitMul(st, &st->inoutID, s, j, nullptr);
        emitMul(st, &st->angle, &st->inoutID, &step, nullptr);
        emitSinCos(st, &st->w, &st->angle);
    }
    emitMul(st, reg, reg, &st->w, &st->loc_0);
}

void emitOutputBase(KernelGenState* st, const RaderStage& r, CodeValue* base, CodeValue* s,
                    const CodeValue* b) {
    if (r.S == 1) {
        mulImmediate(st, base, b, r.p);
        return;
    }
    // With p = 5, S = 4 and b = 6, s is 2 and base is 4 * 5 + 2 = 22, so the outputs land at 22,
    // 26, 30, 34 and 38.
    modImmediate(st, s, b, r.S);
    emitSub(st, base, b, s);
    mulImmediate(st, base, base, r.p);
    emitAdd(st, base, base, s);
}

void outputPosition(KernelGenState* st, const RaderStage& r, const CodeValue* base, const CodeValue* j,
                    CodeValue* rowScratch) {
    scaledPosition(st, j, r.S, base, rowScratch);
}

void scaleOutput(KernelGenState* st, const RaderStage& r, CodeValue* reg) {
    if (r.scale == 1) return;
    // 1/N as a (high, low) pair: a double-double kernel needs its low part.
    CodeValue factor{};
    setRealConstantPair(st, &factor, immediateRealType(st), highLowReciprocal(r.scale));
    emitMul(st, reg, reg, &factor, nullptr);
    releaseValue(&factor);
}

void useOutputLayout(KernelGenState* st, const RaderStage& r) {
    // The stride changes in the generator's state, so it affects positions emitted from here on;
    // loads that still need the old distance must be emitted earlier.
    if (!r.strided) return;
    // The radix stages leave the first stage's column distance behind them;
    // the write reads with the plain one.
    if (r.last) st->sharedStride = st->plainStride;
    else setIntConstant(&st->sharedStride, groupX(st));
}

bool openWorkItem(KernelGenState* st, const RaderStage& r, int64_t k, int64_t count) {
    // For 20 items on 8 threads, rounds 0 and 1 are full and round 2 admits only L < 4. On true
    // the caller must close the guard with emitEnd.
    if ((k + 1) * r.n <= count) return false;
    ifLessImmediate(st, r.L, count - k * r.n);
    return true;
}

}  // namespace spekt::internal
