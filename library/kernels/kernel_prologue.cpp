// The parts of a kernel before its body: extension pragmas, the double-double
// type, precision conversion functions, the push-constant block, the
// signature of Spekt_main and the shared-memory array.
#include <string>

#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "kernels/kernel_assembly.h"
#include "core/kernel_gen_state.h"
#include "core/launch_shape.h"

namespace spekt::internal {


namespace {

// True when the given precision is that of the compute type or of either memory type, so a type
// that only a buffer uses still counts.
bool anyPrecision(const KernelGenState* st, int32_t precision) {
    return typePrecision(st->realType) == precision || typePrecision(st->inputMemRealType) == precision ||
           typePrecision(st->outputMemRealType) == precision;
}

// The entry is dereferenced untested, and callers look at st->status after fetching names and
// before printing with them.
const char* typeText(KernelGenState* st, int32_t type) { return lookupTypeName(st, type)->name; }

// Shape-specific codes of one precision, built from a real code of it.
int32_t realOf(int32_t type) { return makeTypeCode(0, typePrecision(type), kShapeReal); }
// Both helpers keep only the precision of their argument, so it may be a real or a complex code.
int32_t complexOf(int32_t type) { return makeTypeCode(0, typePrecision(type), kShapeComplex); }

// conv_<to>(<from> input): converts a complex value part by part.
void complexConversion(KernelGenState* st, int32_t to, int32_t from) {
    // The function name carries only the destination type. The pair emitted for one kernel stays
    // distinct because its two types differ: with float2 and double2 it is conv_float2(double2
    // input) and conv_double2(float2 input).
    const char* toText = typeText(st, complexOf(to));
    const char* partText = typeText(st, realOf(to));
    if (st->status != 0) return;
    appendFormatted(st,
                    "%s%s conv_%s(%s input)\n{\n\t%s ret_val;\n\tret_val.x = (%s) input.x;\n"
                    "\tret_val.y = (%s) input.y;\n\treturn ret_val;\n}\n\n",
                    st->functionQualifier.name, toText, toText, typeText(st, complexOf(from)), toText,
                    partText, partText);
}

// The four conversions between double-double compute values and double memory.
void doubleDoubleConversions(KernelGenState* st, int32_t memory) {
    const char* q = st->functionQualifier.name;
    const char* dd = typeText(st, realOf(st->realType));            // double2
    // This text holds a space, so it can declare a type but cannot be part of a function name. The
    // complex conversions below therefore spell pf_quad2 literally in their names.
    const char* ddComplex = typeText(st, complexOf(st->realType));  // struct pf_quad2
    const char* mem = typeText(st, realOf(memory));                 // double
    const char* memComplex = typeText(st, complexOf(memory));       // double2
    if (st->status != 0) return;
    // Widening a real puts the value in the leading part x and zero in the trailing part y, so the
    // pair equals the input exactly.
    appendFormatted(st,
                    "%s%s conv_%s_to_pf_quad(%s input)\n{\n\t%s ret_val;\n\tret_val.x = (%s) input;\n"
                    "\tret_val.y = (%s) 0;\n\treturn ret_val;\n}\n\n",
                    q, dd, mem, mem, dd, mem, mem);
    // Narrowing a real keeps the leading part x and drops y, so the digits beyond one double are
    // lost.
    appendFormatted(st,
                    "%s%s conv_pf_quad_to_%s(%s input)\n{\n\t%s ret_val;\n\tret_val = (%s) input.x;\n"
                    "\treturn ret_val;\n}\n\n",
                    q, mem, mem, dd, mem, mem);
    // In the nested type the outer member selects real (x) or imaginary (y) and the inner one
    // leading (x) or trailing (y) part. The input (a, b) becomes x = (a, 0), y = (b, 0).
    appendFormatted(st,
                    "%s%s conv_%s_to_%s(%s input)\n{\n\t%s ret_val;\n\tret_val.x.x = (%s) input.x;\n"
                    "\tret_val.y.x = (%s) input.y;\n\tret_val.x.y = (%s) 0;\n\tret_val.y.y = (%s) 0;\n"
                    "\treturn ret_val;\n}\n\n",
                    q, ddComplex, memComplex, "pf_quad2", memComplex, ddComplex, mem, mem, mem, mem);
    appendFormatted(st,
                    "%s%s conv_%s_to_%s(%s input)\n{\n\t%s ret_val;\n\tret_val.x = (%s) input.x.x;\n"
                    "\tret_val.y = (%s) input.y.x;\n\treturn ret_val;\n}\n\n",
                    q, memComplex, "pf_quad2", memComplex, ddComplex, memComplex, mem, mem);
}

// The push-constant members in their fixed order, with their flags.
struct PushMember {
    // Points into the generator state, not at a copy, so renaming through it changes the name that
    // later statements print.
    CodeValue* value;
    int64_t present;
};

// Packs the members in use to the front of `members` and returns their number. The array must have
// room for every row of the table. With only workGroupShift[2] and the kernel offset in use, they
// land at 0 and 1 and the result is 2.
int collectPushMembers(KernelGenState* st, PushMember* members) {
    // The row order becomes the field order of PushConsts. Whatever fills the block must pack the
    // present members in this same order, since an absent one leaves no gap.
    PushMember all[] = {{&st->workGroupShift[0], st->useWorkGroupShift[0]},
                        {&st->workGroupShift[1], st->useWorkGroupShift[1]},
                        {&st->workGroupShift[2], st->useWorkGroupShift[2]},
                        {&st->inputOffsetValue, st->useInputOffset},
                        {&st->outputOffsetValue, st->useOutputOffset},
                        {&st->kernelOffsetValue, st->useKernelOffset}};
    int n = 0;
    for (const PushMember& m : all)
        if (m.present) members[n++] = m;
    return n;
}

}  // namespace

void emitExtensionPragmas(KernelGenState* st) {
    if (st->status != 0) return;
    int32_t compute = typePrecision(st->realType);
    // Double-double values are pairs of doubles, so they need the fp64 extension too. Wide
    // indexing asks for it whatever the compute precision.
    if (compute == kPrecisionDouble || compute == kPrecisionDoubleDouble || st->wideIndexing)
        appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n\n");
    // Half arithmetic needs the extension; half memory is read and written
    // with vload_half/vstore_half, which need none.
    if (compute == kPrecisionHalf) appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n\n");
}

// The conversion functions and the buffer parameters name this type, and OpenCL C needs it
// declared before use, so this has to be emitted ahead of both.
void emitDoubleDoubleTypeWhenUsed(KernelGenState* st) {
    if (st->status != 0 || !anyPrecision(st, kPrecisionDoubleDouble)) return;
    emitDoubleDoubleType(st);
}

void emitConversionFunctions(KernelGenState* st) {
    if (st->status != 0) return;
    if (st->realType == st->inputMemRealType && st->realType == st->outputMemRealType) return;
    // The output memory type decides when it differs from the compute type; the input type is used
    // only when the output needs no conversion.
    int32_t memory = st->outputMemRealType != st->realType ? st->outputMemRealType : st->inputMemRealType;
    if (packedAccessOf(memory) != nullptr) return;  // vload/vstore convert
    if (typePrecision(st->realType) == kPrecisionDoubleDouble) {
        doubleDoubleConversions(st, memory);
        return;
    }
    // One function per direction: memory to compute for loads, then compute to memory for stores.
    complexConversion(st, st->realType, memory);
    complexConversion(st, memory, st->realType);
}

// Prints the typedef, then renames the members in the state. Call it once per kernel and before
// any statement that reads a member: a second call would print the already prefixed names as field
// names.
void emitPushConstantStruct(KernelGenState* st) {
    if (st->status != 0 || st->pushConstantCount == 0) return;
    PushMember members[6];
    int n = collectPushMembers(st, members);
    const char* memberType = typeText(st, st->uintType);
    if (st->status != 0) return;
    appendFormatted(st, "\ttypedef struct {\n");
    for (int i = 0; i < n; i++) appendFormatted(st, "\t%s %s;\n", memberType, members[i].value->name);
    appendFormatted(st, "\t}PushConsts;\n");
    // Later statements read each member from the parameter.
    for (int i = 0; i < n; i++) {
        // The prefix must match the parameter name that closeSignature prints. The renaming waits
        // until the struct is printed, because a field name cannot contain a dot.
        std::string renamed = std::string("consts.") + members[i].value->name;
        setValueName(st, members[i].value, renamed.c_str());
    }
}

namespace {

// "__kernel __attribute__((reqd_work_group_size(x, y, z))) void <name> " and
// "(__global <input>* inputs, __global <output>* outputs".
bool openSignature(KernelGenState* st, const char* name) {
    // The parameter list is left open without a trailing comma, so every optional parameter added
    // later starts with its own. On a failed name lookup nothing is printed and the callers stop.
    const char* input = bufferElementText(st, st->inputBufferType);
    const char* output = bufferElementText(st, st->outputBufferType);
    if (st->status != 0) return false;
    int64_t shape[3];
    launchGroupShape(*st, shape);
    // With this attribute OpenCL rejects a launch whose local size differs, so the launch must use
    // the same launchGroupShape result.
    appendFormatted(st, "__kernel __attribute__((reqd_work_group_size(%lli, %lli, %lli))) void %s ",
                    (long long)shape[0], (long long)shape[1], (long long)shape[2], name);
    appendFormatted(st, "(__global %s* inputs, __global %s* outputs", input, output);
    return true;
}

// Push constants come last, after all buffers. The test is the one emitPushConstantStruct uses, so
// PushConsts is declared whenever it is named here. The function's brace stays open for the body.
void closeSignature(KernelGenState* st) {
    if (st->pushConstantCount > 0) appendFormatted(st, ", PushConsts consts");
    appendFormatted(st, ") {\n");
}

}  // namespace

// OpenCL binds arguments by position, so the order of these tests is an interface. Inputs and
// outputs are 0 and 1, and each optional buffer takes the next index: twiddleLUT is 3 when
// kernel_obj is present and 2 when it is not. Adding or moving a parameter needs the same change
// where arguments are set.
void emitKernelSignature(KernelGenState* st, int variant) {
    if (st->status != 0) return;
    const char* complex = typeText(st, st->complexType);
    const char* index = typeText(st, st->uint32Type);
    if (st->status != 0 || !openSignature(st, "Spekt_main")) return;
    if (st->convolutionHere)
        appendFormatted(st, ", __global %s* kernel_obj", bufferElementText(st, st->kernelObj.type - 200));
    if (st->useTwiddleLUT) appendFormatted(st, ", __global %s* twiddleLUT", complex);
    if (st->useRaderPow) appendFormatted(st, ", __global %s* g_pow", index);
    if (st->bluesteinConvolutionHere) appendFormatted(st, ", __global %s* BluesteinConvolutionKernel", complex);
    // Multiplying before and after the transform shares one table, so both flags together still
    // add a single parameter.
    if (st->bluesteinPreMultiplyHere || st->bluesteinPostMultiplyHere)
        appendFormatted(st, ", __global %s* BluesteinMultiplication", complex);
    closeSignature(st);
    // Must follow closeSignature: the __local array is declared inside the kernel function's body.
    emitSharedMemory(st, variant);
}

// A second entry point with its own, shorter argument list: twiddleLUT, when used, is always
// argument 2 here, and no shared array is declared.
void emitRealKernelSignature(KernelGenState* st) {
    if (st->status != 0) return;
    const char* complex = typeText(st, st->complexType);
    if (st->status != 0 || !openSignature(st, "Spekt_main_R2C")) return;
    if (st->useTwiddleLUT) appendFormatted(st, ", __global %s* twiddleLUT", complex);
    closeSignature(st);
}

}  // namespace spekt::internal
