// Type names, precision setup and the named built-in values of a kernel.
#include <cstdio>
#include <cstdlib>

#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"
#include "core/rader_prime.h"

namespace spekt::internal {


namespace {

constexpr int64_t kDefaultTempCapacity = 5000;

// Written forms of the types of the kernel language, by precision digit and
// shape (shape 0: literal suffix). The 64-bit index types are OpenCL's ulong
// and long: OpenCL C reserves "long long" for a 128-bit type.
const char* const kTypeNameTexts[4][4] = {
    {"h", "unsigned int", "half", "half2"},
    {"f", "int", "float", "float2"},
    {"", "ulong", "double", "double2"},
    {"", "long", "double2", "struct pf_quad2"},
};

// Memory of a precision that kernels read and write through the language's
// conversion functions instead of by element: half values with vload_half
// and vstore_half, which are core OpenCL (no cl_khr_fp16) and convert exactly.
// Such a buffer is declared as an array of the real type. By precision digit
// and shape (2 real, 3 complex).
const PackedAccess kPackedAccess[4][4] = {
    {{}, {}, {"vload_half", "vstore_half"}, {"vload_half2", "vstore_half2"}},
    {}, {}, {},
};

const char* const kConstantQualifierText = "__constant";
const char* const kFunctionQualifierText = "static __inline__ ";

// Compute and memory types (kind-0 real codes; complex = real + 1).
struct PrecisionTypes {
    int32_t compute, input, output;
};

PrecisionTypes choosePrecision(const KernelGenState* st, const PrecisionChoice& p) {
    const int32_t half = 2, single = 12, dbl = 22, quad = 32;
    if (p.precisionHalf && p.precisionHalfMemoryOnly) {
        bool firstAxis = st->axisId == p.firstAxis;
        bool lastUpload = st->uploadId == st->uploadCount - 1 || st->uploadCount == 0;
        bool firstUpload = st->uploadId == 0;
        bool writesFinal = st->reorderActive ? firstUpload : lastUpload;
        int32_t in = (firstAxis && lastUpload && st->inverse == 0) ? half : single;
        int32_t out = (firstAxis && st->inverse == 1 && writesFinal) ? half : single;
        return {single, in, out};
    }
    if (p.precisionHalf) return {single, half, half};
    if (p.precisionDouble) return {dbl, dbl, dbl};
    if (p.precisionDoubleDouble) return {quad, quad, quad};
    if (p.precisionDoubleDoubleCompute) return {quad, dbl, dbl};
    if (p.precisionDoubleCompute) return {dbl, single, single};
    return {single, single, single};
}

void nameValue(KernelGenState* st, CodeValue* v, int32_t type, const char* name) {
    if (st->status != 0) return;
    v->type = type;
    allocateValue(st, v, kValueNameBytes);
    setValueName(st, v, name);
}

void nameValuef(KernelGenState* st, CodeValue* v, int32_t type, const char* format, long long n) {
    char text[2 * kValueNameBytes];
    snprintf(text, sizeof text, format, n);
    nameValue(st, v, type, text);
}

CodeValue* allocateArray(KernelGenState* st, int64_t count) {
    if (st->status != 0 || count <= 0) return nullptr;
    CodeValue* a = static_cast<CodeValue*>(calloc(static_cast<size_t>(count), sizeof(CodeValue)));
    if (a == nullptr) setStatus(st, kGenOutOfMemory);
    return a;
}

// Items in rows of affineRowWidth (one sequence per group): the item's index
// along the sequence is its place in the row plus the row (itemRow, see
// emitBarrier) times the width.
void nameItemRows(KernelGenState* st, int32_t type) {
    int64_t width = st->affineRowWidth;
    st->barriersWritten = 0;
    if (st->affineStrided > 0) {
        // itemRow is zero, written after every barrier in a new form.
        nameValue(st, &st->localId[0], type, "(get_local_id(0) + itemRow)");
        nameValue(st, &st->localId[1], type, "(get_local_id(1) + itemRow)");
        return;
    }
    if (width <= 0) return;
    nameValue(st, &st->rowItem[0], type, "get_local_id(0)");
    nameValue(st, &st->rowItem[1], type, "itemRow");
    nameValuef(st, &st->localId[0], type, "(get_local_id(0) + %lli * itemRow)", (long long)width);
    nameValue(st, &st->localId[1], type, "0");
}

void nameWorkItems(KernelGenState* st) {
    const int32_t type = st->uint32Type + 100;
    const long long size[3] = {static_cast<long long>(st->groupSize[0].intValue),
                               static_cast<long long>(st->groupSize[1].intValue),
                               static_cast<long long>(st->groupSize[2].intValue)};
    for (int i = 0; i < 3; i++) {
        nameValuef(st, &st->localId[i], type, "get_local_id(%lli)", i);
        nameValuef(st, &st->localSizeText[i], type, "%lli", size[i]);
    }
    nameItemRows(st, type);
    // With a swapped group id, the dimension whose group count exceeded the
    // device limit runs on another launch dimension.
    static const int kGroupSource[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    int swap = (st->groupIdSwap >= 0 && st->groupIdSwap <= 2) ? static_cast<int>(st->groupIdSwap) : 0;
    for (int i = 0; i < 3; i++) {
        int g = kGroupSource[swap][i];
        nameValuef(st, &st->groupId[i], type, "get_group_id(%lli)", g);
        if (g == i) {
            nameValuef(st, &st->globalId[i], type, "get_global_id(%lli)", i);
        } else {
            char text[2 * kValueNameBytes];
            snprintf(text, sizeof text, "(get_local_id(%d) + get_group_id(%d) * %lli)", i, g, size[i]);
            nameValue(st, &st->globalId[i], type, text);
        }
    }
}

void namePushConstants(KernelGenState* st) {
    const int32_t type = st->uintType + 100;
    static const char* const kShiftNames[3] = {"workGroupShiftX", "workGroupShiftY", "workGroupShiftZ"};
    for (int i = 0; i < 3; i++) {
        if (st->useWorkGroupShift[i]) nameValue(st, &st->workGroupShift[i], type, kShiftNames[i]);
    }
    if (st->useInputOffset) nameValue(st, &st->inputOffsetValue, type, "inputOffset");
    if (st->useOutputOffset) nameValue(st, &st->outputOffsetValue, type, "outputOffset");
    if (st->useKernelOffset) nameValue(st, &st->kernelOffsetValue, type, "kernelOffset");
}

void nameRaderBuffers(KernelGenState* st) {
    if (st->raderPowMode == 2) nameValue(st, &st->gPow, 201, "g_pow");
    if (st->raderRecords == nullptr || st->raderCount <= 0) return;
    st->raderPowTables = allocateArray(st, st->raderCount);
    st->raderKernelsReal = allocateArray(st, st->raderCount);
    st->raderKernelsImag = allocateArray(st, st->raderCount);
    for (int64_t i = 0; i < st->raderCount && st->status == 0; i++) {
        long long p = static_cast<long long>(st->raderRecords[i].prime);
        if (p == 0) continue;
        if (st->raderPowMode == 1)
            nameValuef(st, &st->raderPowTables[i], st->uint32Type + 200, "g_pow_%lli", p);
        if (st->raderKernelsInConstants) {
            nameValuef(st, &st->raderKernelsReal[i], st->realType + 200, "r_rader_kernel_%lli", p);
            nameValuef(st, &st->raderKernelsImag[i], st->realType + 200, "i_rader_kernel_%lli", p);
        }
    }
}

}  // namespace

namespace gen {

const char* typeText(KernelGenState* st, int32_t type) {
    const CodeValue* record = lookupTypeName(st, type);
    return record->name != nullptr ? record->name : "";
}

}  // namespace gen

const CodeValue* lookupTypeName(KernelGenState* st, int32_t type) {
    static const CodeValue kEmpty{};
    int32_t shape = typeShape(type), precision = typePrecision(type);
    if (type < 0 || typeKind(type) > kKindTypeName || shape < kShapeInteger ||
        shape > kShapeComplex || precision > kPrecisionDoubleDouble) {
        setStatus(st, kGenUnsupported);
        return &kEmpty;
    }
    const CodeValue* record = &st->typeNames[precision][shape];
    if (record->name == nullptr) {
        setStatus(st, kGenUnsupported);  // type names not set up
        return &kEmpty;
    }
    return record;
}

const PackedAccess* packedAccessOf(int32_t type) {
    int32_t shape = typeShape(type), precision = typePrecision(type);
    if (precision > kPrecisionDoubleDouble || shape < kShapeReal || shape > kShapeComplex) return nullptr;
    const PackedAccess* access = &kPackedAccess[precision][shape];
    return access->load != nullptr ? access : nullptr;
}

const char* bufferElementText(KernelGenState* st, int32_t type) {
    if (packedAccessOf(type) != nullptr) type = makeTypeCode(0, typePrecision(type), kShapeReal);
    return gen::typeText(st, type);
}

const char* literalSuffix(const KernelGenState* st, int32_t type) {
    int32_t shape = typeShape(type), precision = typePrecision(type);
    if (shape != kShapeReal && shape != kShapeComplex) return "";
    if (precision > kPrecisionDoubleDouble) return "";
    const CodeValue* record = &st->typeNames[precision][0];
    return record->name != nullptr ? record->name : kTypeNameTexts[precision][0];
}

void setupPrecision(KernelGenState* st, const PrecisionChoice& choice) {
    if (st->status != 0) return;
    for (int32_t p = 0; p < 4; p++) {
        for (int32_t s = 0; s < 4; s++) {
            nameValue(st, &st->typeNames[p][s], makeTypeCode(kKindTypeName, p, s), kTypeNameTexts[p][s]);
        }
    }
    nameValue(st, &st->constantQualifier, 300, kConstantQualifierText);
    nameValue(st, &st->functionQualifier, 300, kFunctionQualifierText);

    PrecisionTypes t = choosePrecision(st, choice);
    st->realType = t.compute;
    st->complexType = t.compute + 1;
    st->inputMemRealType = t.input;
    st->inputMemComplexType = t.input + 1;
    st->outputMemRealType = t.output;
    st->outputMemComplexType = t.output + 1;
    st->intType = st->wideIndexing ? 31 : 11;
    st->uintType = st->wideIndexing ? 21 : 1;
    st->uint32Type = 1;
}

void nameBuiltins(KernelGenState* st) {
    if (st->status != 0) return;
    if (st->tempCapacity <= 0) st->tempCapacity = kDefaultTempCapacity;
    free(st->tempText);
    st->tempText = static_cast<char*>(malloc(static_cast<size_t>(st->tempCapacity)));
    if (st->tempText == nullptr) {
        setStatus(st, kGenOutOfMemory);
        return;
    }
    st->tempText[0] = 0;
    st->codeLength = 0;
    st->tempLength = 0;

    // Element types of the two data buffers default to the complex memory
    // types when the kernel setup has not chosen real ones.
    if (st->inputBufferType == 0) st->inputBufferType = st->inputMemComplexType;
    if (st->outputBufferType == 0) st->outputBufferType = st->outputMemComplexType;
    nameValue(st, &st->inputs, st->inputBufferType + 200, "inputs");
    nameValue(st, &st->outputs, st->outputBufferType + 200, "outputs");
    const int32_t complexBuffer = st->complexType + 200;
    // The kernel spectra are what a kernel application wrote: memory
    // precision, converted on load like the data.
    nameValue(st, &st->kernelObj, st->outputMemComplexType + 200, "kernel_obj");
    nameValue(st, &st->sdata, complexBuffer, "sdata");
    nameValue(st, &st->twiddleLUT, complexBuffer, "twiddleLUT");
    nameValue(st, &st->BluesteinMultiplication, complexBuffer, "BluesteinMultiplication");
    nameValue(st, &st->BluesteinConvolutionKernel, complexBuffer, "BluesteinConvolutionKernel");
    nameRaderBuffers(st);
    nameWorkItems(st);
    namePushConstants(st);
}

void emitDoubleDoubleType(KernelGenState* st) {
    const char* part = gen::typeText(st, makeTypeCode(0, kPrecisionDoubleDouble, kShapeReal));
    appendFormatted(st, "struct pf_quad2 {\n%s x;\n%s y;\n};\n", part, part);
}

}  // namespace spekt::internal
