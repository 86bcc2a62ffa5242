// Declarations of a kernel's local variables and the release of everything
// the generator core allocated.
#include <cstdio>
#include <cstdlib>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"
#include "core/kernel_type_codes.h"

namespace spekt::internal {


namespace {

// Writes the local declarations of a kernel into the code text and keeps their names in
// KernelGenState for the emitters. A base type code plus 100 becomes a variable code, and
// declareLocal turns it into a declaration followed by zero assignments, while aliasLocal only
// lends a value the name of a variable declared earlier. The type names and tempText must be set
// up before either declare function runs. The array counts stored on the way are the ones
// releaseCoreValues frees by, so they must stay unchanged until then.
CodeValue* allocateArray(KernelGenState* st, int64_t count) {
    if (st->status != 0 || count <= 0) return nullptr;
    CodeValue* a = static_cast<CodeValue*>(calloc(static_cast<size_t>(count), sizeof(CodeValue)));
    if (a == nullptr) setStatus(st, kGenOutOfMemory);
    return a;
}

// Allocates, declares and zero-initialises one local.
void declareLocal(KernelGenState* st, CodeValue* v, int32_t type, const char* name) {
    if (st->status != 0) return;
    // The type has to be set first: declareVariable rejects any kind but a variable and picks the
    // written type from it.
    v->type = type;
    declareVariable(st, v, name);
    zeroInitialize(st, v);
}

// A value that carries the name of another without being declared.
void aliasLocal(KernelGenState* st, CodeValue* v, int32_t type, const char* name) {
    if (st->status != 0) return;
    v->type = type;
    // The alias gets a name buffer of its own, so releasing it and the variable it names frees two
    // different buffers. Its part names follow from the text, so an alias of loc_1 also writes
    // loc_1.x and loc_1.y.
    allocateValue(st, v, kValueNameBytes);
    setValueName(st, v, name);
}

CodeValue* declareArray(KernelGenState* st, int64_t count, int32_t type, const char* format) {
    CodeValue* a = allocateArray(st, count);
    // An error ends the loop early and the partly filled array is still returned. The caller's
    // stored count stays valid for the release, because the untouched records are all zero from
    // calloc.
    for (int64_t i = 0; i < count && st->status == 0; i++) {
        char name[2 * kValueNameBytes];
        snprintf(name, sizeof name, format, static_cast<long long>(i));
        declareLocal(st, &a[i], type, name);
    }
    return a;
}

int64_t atLeastOne(int64_t n) { return n > 0 ? n : 1; }

bool usesInoutID2(int64_t type) {
    int group = typeGroup((int)type);
    return group == kGroupCosineIISplit || group == kGroupCosineIIISplit || group == kGroupCosineIVEvenSplit ||
           group == kGroupCosineIVOddSplit;
}

bool usesQuarterWave(int64_t type) {
    int group = typeGroup((int)type);
    return group == kGroupCosineII || group == kGroupCosineIII;
}

// The extra register is needed with Rader via FFT or as soon as one stage has radix 8, 16 or 32:
// stages 4, 8 need it, stages 4, 4, 2 do not. The second loop bound stops the scan at
// kMaxKernelStages even if stageCount is larger.
bool needsIw(const KernelGenState* st) {
    if (st->raderViaFFT) return true;
    for (int64_t i = 0; i < st->stageCount && i < kMaxKernelStages; i++) {
        int64_t r = st->stageRadix[i];
        if (r == 8 || r == 16 || r == 32) return true;
    }
    return false;
}

// One condition is enough: a transform shorter than its axis, a kernel at one of the two listed
// positions, or zero padding on at least one of the three axes.
bool needsDisableThreads(const KernelGenState* st, int64_t type) {
    int position = typePosition((int)type);
    return st->transformLength.intValue < st->axisLength.intValue || position == kPositionOtherAxis ||
           position == kPositionAxisZeroLater || st->zeroPadAxis[0] || st->zeroPadAxis[1] || st->zeroPadAxis[2];
}

// The index scratch and the three work-group shifts every kernel declares.
void declareScratchAndShiftIndices(KernelGenState* st, int32_t indexVar) {
    declareLocal(st, &st->tempInt, indexVar, "tempInt");
    declareLocal(st, &st->tempInt2, indexVar, "tempInt2");
    declareLocal(st, &st->shiftX, indexVar, "shiftX");
    declareLocal(st, &st->shiftY, indexVar, "shiftY");
    declareLocal(st, &st->shiftZ, indexVar, "shiftZ");
}

void declareDoubleDoubleScratch(KernelGenState* st, int32_t complexVar, int32_t indexVar) {
    // In the other precisions these four records stay empty and no text is written for them.
    if (typePrecision(st->realType) != kPrecisionDoubleDouble) return;
    declareLocal(st, &st->tempQuad, complexVar, "tempQuad");
    declareLocal(st, &st->tempQuad2, complexVar, "tempQuad2");
    declareLocal(st, &st->tempQuad3, complexVar, "tempQuad3");
    declareLocal(st, &st->tempIntQuad, indexVar, "tempIntQuad");
}

// Rader temporaries: 0 and 1 for Rader via FFT; for Rader by multiplication
// the further ones reuse the names of loc registers 1, 2, ... while those
// last, and are declared beyond.
void declareRaderTemporaries(KernelGenState* st, int32_t complexVar) {
    // Index of the first temporary that may borrow a loc register. With Rader via FFT, x0_0 and
    // x0_1 are variables of their own and borrowing starts at 2.
    int64_t first = st->raderViaFFT ? 2 : 0;
    int64_t count = st->raderViaFFT ? 2 : 0;
    if (st->raderMultiplicationMax && st->raderRegisterCount / 2 > count)
        count = st->raderRegisterCount / 2;
    // The count is stored together with the array because releaseCoreValues needs it; with no
    // Rader temporaries it is 0 and x0 stays null.
    st->x0Count = count;
    st->x0 = allocateArray(st, count);
    for (int64_t k = 0; k < count && st->status == 0; k++) {
        char name[2 * kValueNameBytes];
        snprintf(name, sizeof name, "x0_%lli", static_cast<long long>(k));
        // Borrowing starts at loc_1, so loc_0 is never shared. With first = 2, count = 7 and
        // locCount = 4, temporaries 2, 3 and 4 take loc_1, loc_2 and loc_3, while 5 and 6 are
        // declared as x0_5 and x0_6.
        int64_t reused = k - first + 1;
        if (k >= first && reused < st->locCount && st->loc != nullptr)
            aliasLocal(st, &st->x0[k], complexVar, st->loc[reused].name);
        else
            declareLocal(st, &st->x0[k], complexVar, name);
    }
}

void declareIndexLocals(KernelGenState* st, int32_t indexVar, int64_t type) {
    declareLocal(st, &st->stageInvocationID, indexVar, "stageInvocationID");
    declareLocal(st, &st->blockInvocationID, indexVar, "blockInvocationID");
    declareLocal(st, &st->sdataID, indexVar, "sdataID");
    declareLocal(st, &st->combinedID, indexVar, "combinedID");
    declareLocal(st, &st->inoutID, indexVar, "inoutID");
    if (usesInoutID2(type)) declareLocal(st, &st->inoutID2, indexVar, "inoutID2");
    declareLocal(st, &st->inoutID_x, indexVar, "inoutID_x");
    declareLocal(st, &st->inoutID_y, indexVar, "inoutID_y");
    if (needsDisableThreads(st, type)) {
        // 101 is an unsigned int variable, so the flag stays 32 bits wide even when the indices
        // are 64-bit. It starts at one instead of zero, which is why it does not go through
        // declareLocal.
        st->disableThreads.type = 101;
        declareVariable(st, &st->disableThreads, "disableThreads");
        CodeValue one{};
        setIntConstant(&one, 1);
        emitAssign(st, &st->disableThreads, &one);
    }
}

}  // namespace

void declareVariable(KernelGenState* st, CodeValue* v, const char* name) {
    if (st->status != 0) return;
    if (typeKind(v->type) != kKindVariable) {
        setStatus(st, kGenUnsupported);
        return;
    }
    setValueName(st, v, name);
    const char* typeName = gen::typeText(st, v->type);
    // Nothing is written when naming or the type lookup above has set a status, so no
    // half-finished declaration reaches the code.
    appendFormatted(st, "%s %s;\n", typeName, name);
}

void zeroInitialize(KernelGenState* st, CodeValue* v) {
    if (st->status != 0) return;
    // The recursion ends at parts without parts of their own. A single-precision complex w gives
    // "w.x = 0.0f;" and "w.y = 0.0f;"; a double-double complex value gives four statements.
    if (hasParts(v)) {
        zeroInitialize(st, &v->parts[0]);
        zeroInitialize(st, &v->parts[1]);
        return;
    }
    // A constant has no storage in the kernel, so only its number changes and no text is written.
    if (isConstant(v)) {
        if (isInteger(v)) v->intValue = 0;
        else if (isReal(v)) v->realValue = 0.0;
        else setStatus(st, kGenUnsupported);
        return;
    }
    // Buffers and type names are turned away here, as is a value that should own parts but has
    // none.
    if (!gen::checkResult(st, v)) return;
    if (isInteger(v))
        appendFormatted(st, "%s = 0;\n", v->name);
    else
        appendFormatted(st, "%s = 0.0%s;\n", v->name, literalSuffix(st, v->type));
}

namespace {

// Items in rows index with 64-bit integers: the compiler sees an address
// grow linearly along a row only where no 32-bit wrap-around lies between
// the item's id and the address.
int32_t indexVariableType(const KernelGenState* st) {
    if (st->affineRowWidth > 0 || st->affineStrided > 0)
        return makeTypeCode(kKindVariable, kPrecisionDouble, kShapeInteger);
    // uintType 1 becomes 101 (unsigned int) and 21 becomes 121 (ulong).
    return st->uintType + 100;
}

}  // namespace

void declareKernelLocals(KernelGenState* st, int64_t type) {
    if (st->status != 0) return;
    const int32_t complexVar = st->complexType + 100;
    const int32_t realVar = st->realType + 100;
    const int32_t indexVar = indexVariableType(st);

    // The order of the steps fixes the count. With 8 registers, the two extra for packing, a
    // multiplier of 2 and 3 convolution features, it is (8 + 2) * 2 * 3 = 60. A multiplier of zero
    // counts as one, and the minimum of two for the quarter wave is applied before the features
    // multiply it.
    int64_t registers = st->registersPerThread + ((type == kTypeRealForward && st->r2cPackingHere == 1) ? 2 : 0);
    registers *= atLeastOne(st->registerMultiplier);
    // The quarter-wave combination of types II and III takes two registers as scratch.
    if (usesQuarterWave(type) && registers < 2) registers = 2;
    if (st->convolutionHere && st->convolutionFeatureCount > 1) registers *= st->convolutionFeatureCount;
    st->tempCount = registers;
    st->temp = declareArray(st, registers, complexVar, "temp_%lli");
    // The copy must have the same length as temp, since both arrays are released with tempCount.
    if (st->convolutionHere && st->convolutionKernelCount > 1)
        st->tempCopy = declareArray(st, registers, complexVar, "temp_copy_%lli");
    if (st->convolutionHere) {
        st->tempConvCount = st->convolutionFeatureCount;
        st->tempConv = declareArray(st, st->tempConvCount, complexVar, "temp_conv_%lli");
    }
    declareLocal(st, &st->w, complexVar, "w");
    declareDoubleDoubleScratch(st, complexVar, indexVar);

    // At least one register is forced because loc_0 and loc_0x below refer to the variable loc_0
    // in every main kernel.
    st->locCount = atLeastOne(st->locCount);
    st->loc = declareArray(st, st->locCount, complexVar, "loc_%lli");
    aliasLocal(st, &st->loc_0, complexVar, "loc_0");
    aliasLocal(st, &st->loc_0x, realVar, "loc_0.x");

    declareScratchAndShiftIndices(st, indexVar);
    // This has to follow the declaration of the loc array, whose names the temporaries borrow.
    declareRaderTemporaries(st, complexVar);
    if (needsIw(st)) {
        // Unless it is declared here, iw is another name for loc_1, so writing one changes the
        // other. The first borrowed Rader temporary can be loc_1 as well.
        if (st->maxCompositeRadix < 2 || st->locCount < 2)
            declareLocal(st, &st->iw, complexVar, "iw");
        else
            aliasLocal(st, &st->iw, complexVar, st->loc[1].name);
    }
    declareIndexLocals(st, indexVar, type);
    // itemRow is plain text and not a CodeValue; the local id expressions built by nameItemRows
    // refer to it by this name. Subtracting 100 turns the variable code back into its type, giving
    // "ulong itemRow = get_local_id(1);".
    if (st->affineRowWidth > 0)
        appendFormatted(st, "%s itemRow = get_local_id(1);\n", lookupTypeName(st, indexVar - 100)->name);
    // The id along the third dimension is zero only while the work group has size 1 there, and the
    // strided local id expressions add it on that basis.
    if (st->affineStrided > 0)
        appendFormatted(st, "%s itemRow = get_local_id(2);\n", lookupTypeName(st, indexVar - 100)->name);
    if (st->raderPresent) {
        declareLocal(st, &st->raderIDx, indexVar, "raderIDx");
        declareLocal(st, &st->raderIDx2, indexVar, "raderIDx2");
    }
    if (st->useTwiddleLUT) declareLocal(st, &st->LUTId, indexVar, "LUTId");
    // Both LUTId and angle can exist: with a twiddle table but no table for the four-step factors,
    // two or more uploads still need the angle.
    if (!st->useTwiddleLUT || (!st->useLUT4Step && st->uploadCount > 1))
        declareLocal(st, &st->angle, realVar, "angle");
    if (st->uploadStride.intValue > 1 || st->dctType || st->dstType)
        declareLocal(st, &st->mult, complexVar, "mult");
}

// This kernel has no loc registers, Rader temporaries or iw, so code emitted into it must not use
// them. Its indices follow uintType directly, without the 64-bit choice made for items in rows.
void declareRealKernelLocals(KernelGenState* st) {
    if (st->status != 0) return;
    const int32_t complexVar = st->complexType + 100;
    const int32_t realVar = st->realType + 100;
    const int32_t indexVar = st->uintType + 100;
    st->tempCount = st->registersPerThread;
    st->temp = declareArray(st, st->tempCount, complexVar, "temp_%lli");
    declareLocal(st, &st->w, complexVar, "w");
    declareDoubleDoubleScratch(st, complexVar, indexVar);
    declareScratchAndShiftIndices(st, indexVar);
    declareLocal(st, &st->inoutID, indexVar, "inoutID");
    declareLocal(st, &st->inoutID_x, indexVar, "inoutID_x");
    declareLocal(st, &st->inoutID_y, indexVar, "inoutID_y");
    // Here the table and the angle exclude each other, unlike in the main kernel.
    if (st->useTwiddleLUT)
        declareLocal(st, &st->LUTId, indexVar, "LUTId");
    else
        declareLocal(st, &st->angle, realVar, "angle");
}

void releaseCoreValues(KernelGenState* st) {
    for (auto& row : st->typeNames)
        for (CodeValue& v : row) releaseValue(&v);
    // Aliases such as loc_0 and iw are listed too, because each holds its own buffers. A new
    // single value in the state has to be added here or its buffers leak.
    CodeValue* singles[] = {
        &st->constantQualifier, &st->functionQualifier, &st->inputs, &st->outputs, &st->kernelObj,
        &st->sdata, &st->twiddleLUT, &st->BluesteinMultiplication, &st->BluesteinConvolutionKernel,
        &st->gPow, &st->inputOffsetValue, &st->outputOffsetValue, &st->kernelOffsetValue, &st->w,
        &st->tempQuad, &st->tempQuad2, &st->tempQuad3, &st->tempIntQuad, &st->loc_0, &st->loc_0x,
        &st->tempInt, &st->tempInt2, &st->shiftX, &st->shiftY, &st->shiftZ, &st->iw,
        &st->stageInvocationID, &st->blockInvocationID, &st->sdataID, &st->combinedID, &st->inoutID,
        &st->inoutID2, &st->inoutID_x, &st->inoutID_y, &st->disableThreads, &st->raderIDx,
        &st->raderIDx2, &st->LUTId, &st->angle, &st->mult};
    for (CodeValue* v : singles) releaseValue(v);
    for (int i = 0; i < 3; i++) {
        releaseValue(&st->localId[i]);
        releaseValue(&st->localSizeText[i]);
        releaseValue(&st->globalId[i]);
        releaseValue(&st->groupId[i]);
        releaseValue(&st->workGroupShift[i]);
    }
    for (CodeValue& v : st->rowItem) releaseValue(&v);
    // The three Rader arrays were allocated with raderCount entries, so that count must still be
    // the same here.
    releaseValueArray(&st->raderPowTables, st->raderCount);
    releaseValueArray(&st->raderKernelsReal, st->raderCount);
    releaseValueArray(&st->raderKernelsImag, st->raderCount);
    releaseValueArray(&st->temp, st->tempCount);
    releaseValueArray(&st->tempCopy, st->tempCount);
    releaseValueArray(&st->tempConv, st->tempConvCount);
    releaseValueArray(&st->loc, st->locCount);
    releaseValueArray(&st->x0, st->x0Count);
    free(st->tempText);
    // With the pointer cleared, a late appendFormatted sets a status instead of writing to freed
    // memory, and a second release does no harm.
    st->tempText = nullptr;
    st->tempLength = 0;
}

}  // namespace spekt::internal
