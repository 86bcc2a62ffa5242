// Complex additions written as one statement on the vector type ("r = a + b;")
// in kernels whose items hold their sequences in registers (the CPU path): the
// compiler packs both parts into one vector operation there, where the
// part-by-part form stays scalar. Every other kernel keeps the part form.
#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


namespace gen {

namespace {

bool wholeComplexVariable(const CodeValue* v, int32_t type) {
    return v->type == type && typeKind(type) == kKindVariable && isComplex(v) && !isDoubleDouble(v) &&
           v->name != nullptr && v->name[0] != '\0';
}

}  // namespace

bool writeWholeComplexAddSub(KernelGenState* st, CodeValue* r, const CodeValue* a, const CodeValue* b,
                             bool subtract) {
    if (!st->sequencePerItem) return false;
    if (!wholeComplexVariable(r, r->type) || !wholeComplexVariable(a, r->type) || !wholeComplexVariable(b, r->type))
        return false;
    appendFormatted(st, "%s = %s %s %s;\n", r->name, a->name, subtract ? "-" : "+", b->name);
    return true;
}

}  // namespace gen

}  // namespace spekt::internal
