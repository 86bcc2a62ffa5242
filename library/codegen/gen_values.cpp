// Values: name buffers, parts, copies, promotion, renaming and constants.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "codegen/gen_core.h"
#include "codegen/gen_internal.h"

namespace spekt::internal {


// Storage follows the type code: kinds from kKindVariable up get a zeroed name buffer, and types
// with parts get two of them, filled by recursion. Buffers already present are kept, so calling
// again is harmless. After a failed allocation whatever was obtained stays attached to the value,
// where releaseValue can find it.
void allocateValue(KernelGenState* st, CodeValue* v, int32_t nameBytes) {
    if (st->status != 0) return;
    int32_t kind = typeKind(v->type);
    if (v->type <= 0 || kind > kKindTypeName) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (kind >= kKindVariable && v->nameCapacity == 0) {
        v->name = static_cast<char*>(calloc(static_cast<size_t>(nameBytes), 1));
        if (v->name == nullptr) {
            setStatus(st, kGenOutOfMemory);
            return;
        }
        v->nameCapacity = nameBytes;
    }
    if (!typeHasParts(v->type) || v->parts != nullptr) return;
    // Zeroed memory matters here: the recursive call reads a zero capacity and a null parts
    // pointer as "still to be allocated".
    v->parts = static_cast<CodeValue*>(calloc(2, sizeof(CodeValue)));
    if (v->parts == nullptr) {
        setStatus(st, kGenOutOfMemory);
        return;
    }
    for (int i = 0; i < 2; i++) {
        v->parts[i].type = partTypeOf(v->type);
        allocateValue(st, &v->parts[i], kValueNameBytes);
    }
}

// Naming a value also names its parts: "a" gives its parts "a.x" and "a.y", and a part that has
// parts of its own extends the name again, as in "a.x.y". Constants have no name and are refused.
void setValueName(KernelGenState* st, CodeValue* v, const char* text) {
    if (st->status != 0) return;
    if (!isNamed(v)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    allocateValue(st, v, kValueNameBytes);
    if (st->status != 0) return;
    size_t length = strlen(text);
    // The comparison includes equality to leave room for the closing zero: a capacity of 8 takes
    // at most 7 characters.
    if (length >= static_cast<size_t>(v->nameCapacity)) {
        setStatus(st, kGenUnsupported);  // the name would not fit: not written
        return;
    }
    memcpy(v->name, text, length + 1);
    if (!hasParts(v)) return;
    static const char* const suffixes[2] = {".x", ".y"};
    for (int i = 0; i < 2; i++) {
        // Twice the normal size holds an ordinary name plus its suffix uncut. A longer text may be
        // cut by snprintf, but is then still too long for the part's buffer and is refused by the
        // recursive call.
        char partName[2 * kValueNameBytes];
        snprintf(partName, sizeof partName, "%s%s", text, suffixes[i]);
        setValueName(st, &v->parts[i], partName);
    }
}

// Copies contents and not pointers, so both values keep buffers of their own and can be released
// separately. Both must already carry the same non-zero type code.
void copyValue(KernelGenState* st, CodeValue* dst, const CodeValue* src) {
    if (st->status != 0) return;
    if (dst->type != src->type || src->type == 0) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (isNamed(src)) {
        setValueName(st, dst, src->name ? src->name : "");
        // setValueName has just given the parts of dst names derived from the whole. The parts of
        // src may have been named on their own, so their actual names replace the derived ones.
        if (hasParts(src) && hasParts(dst)) {
            for (int i = 0; i < 2; i++) copyValue(st, &dst->parts[i], &src->parts[i]);
        }
        return;
    }
    if (!typeHasParts(src->type)) {
        dst->intValue = src->intValue;  // copies the whole 8-byte number
        return;
    }
    allocateValue(st, dst, kValueNameBytes);
    if (st->status != 0) return;
    for (int i = 0; i < 2; i++) copyValue(st, &dst->parts[i], &src->parts[i]);
}

void promoteToDoubleDouble(KernelGenState* st, CodeValue* dst, const CodeValue* src) {
    if (st->status != 0) return;
    if (isNamed(src) || isDoubleDouble(src)) {
        // copyValue refuses unequal types, so a destination without a type first adopts that of
        // the source.
        if (dst->type == 0) dst->type = src->type;
        copyValue(st, dst, src);
        return;
    }
    if (!isConstant(src) || isComplex(src)) {
        setStatus(st, kGenUnsupported);
        return;
    }
    // hi = the number, lo = 0: the two-sum of 0 and a double is exact.
    gen::Number n = gen::numberOf(src);
    double hi = static_cast<double>(gen::asReal(n));
    if (dst->type != makeTypeCode(0, kPrecisionDoubleDouble, kShapeReal)) {
        // Release comes before the new type is set, because releaseValue decides from the type
        // code what has to be freed.
        releaseValue(dst);
        dst->type = makeTypeCode(0, kPrecisionDoubleDouble, kShapeReal);
    }
    allocateValue(st, dst, kValueNameBytes);
    if (st->status != 0) return;
    dst->parts[0].realValue = hi;
    dst->parts[1].realValue = 0.0;
}

// The value must still carry the type its buffers were allocated under. Resetting the record
// afterwards clears the pointers, so a second release frees nothing.
void releaseValue(CodeValue* v) {
    if (typeHasParts(v->type) && v->parts != nullptr) {
        releaseValue(&v->parts[0]);
        releaseValue(&v->parts[1]);
        free(v->parts);
    }
    if (typeKind(v->type) >= kKindVariable) free(v->name);
    *v = CodeValue{};
}

void releaseValueArray(CodeValue** array, int64_t count) {
    if (*array == nullptr) return;
    for (int64_t i = 0; i < count; i++) releaseValue(&(*array)[i]);
    free(*array);
    *array = nullptr;
}

void swapValues(KernelGenState* st, CodeValue* a, CodeValue* b) {
    if (st->status != 0) return;
    if (a->type != b->type || a->type == 0) {
        setStatus(st, kGenUnsupported);
        return;
    }
    // Same code: exchanging the records exchanges names or numbers, parts
    // included, and keeps every buffer with exactly one owner.
    std::swap(*a, *b);
}

// Slot k receives the register that stood at permutation[k]: {2, 0, 1} turns a, b, c into c, a, b.
// A null values pointer means the registers in st->loc, the only case where count can be checked
// against the array.
void permuteRegisters(KernelGenState* st, const int64_t* permutation, int64_t count,
                      CodeValue* values) {
    if (st->status != 0 || count <= 0) return;
    if (values == nullptr) {
        values = st->loc;
        if (values == nullptr || count > st->locCount) {
            setStatus(st, kGenUnsupported);
            return;
        }
    }
    bool* seen = static_cast<bool*>(calloc(static_cast<size_t>(count), sizeof(bool)));
    CodeValue* before = static_cast<CodeValue*>(malloc(static_cast<size_t>(count) * sizeof(CodeValue)));
    if (seen == nullptr || before == nullptr) {
        free(seen);
        free(before);
        setStatus(st, kGenOutOfMemory);
        return;
    }
    // Only a true permutation over registers of one code keeps each name
    // buffer owned exactly once.
    bool valid = true;
    for (int64_t k = 0; k < count && valid; k++) {
        int64_t p = permutation[k];
        // The range test has to come first, as p then indexes seen and values. A repeated index
        // fails too: {0, 0, 1} stops at k = 1.
        valid = p >= 0 && p < count && !seen[p] && values[p].type == values[0].type;
        if (valid) seen[p] = true;
    }
    if (valid) {
        // The copy keeps the old order readable while slots are overwritten. Nothing moves until
        // the whole permutation has passed, so a refused one leaves the registers as they were.
        memcpy(before, values, static_cast<size_t>(count) * sizeof(CodeValue));
        for (int64_t k = 0; k < count; k++) values[k] = before[permutation[k]];
    } else {
        setStatus(st, kGenUnsupported);
    }
    free(seen);
    free(before);
}

void setIntConstant(CodeValue* v, int64_t value, int32_t type) {
    // Only an old type that can own buffers needs a release; a plain number is simply overwritten.
    if (typeHasParts(v->type) || typeKind(v->type) >= kKindVariable) releaseValue(v);
    v->type = type;
    v->intValue = value;
}

void setRealConstant(KernelGenState* st, CodeValue* v, int32_t type, long double value) {
    if (st->status != 0) return;
    if (typeKind(type) != kKindConstant || typeShape(type) == kShapeComplex) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (v->type != type) {
        releaseValue(v);
        v->type = type;
    }
    if (typeShape(type) == kShapeInteger) {
        v->intValue = gen::asInteger(gen::Number{false, 0, value});
        return;
    }
    if (!typeHasParts(type)) {
        v->realValue = static_cast<double>(value);
        return;
    }
    allocateValue(st, v, kValueNameBytes);
    if (st->status != 0) return;
    double hi = static_cast<double>(value);
    v->parts[0].realValue = hi;
    // The low part takes what rounding to double lost. It is zero where long double is no wider
    // than double.
    v->parts[1].realValue = static_cast<double>(value - hi);
}

void setRealConstantText(KernelGenState* st, CodeValue* v, int32_t type, const char* decimal) {
    // long double has too few digits for a double-double low part.
    if (typeHasParts(type)) setRealConstantPair(st, v, type, highLowFromDecimal(decimal));
    else setRealConstant(st, v, type, strtold(decimal, nullptr));
}

// setRealConstant does the checks, the allocation and the high part; the low part it computed is
// then replaced by the given one. A type without parts drops value.low.
void setRealConstantPair(KernelGenState* st, CodeValue* v, int32_t type, HighLow value) {
    setRealConstant(st, v, type, value.high);
    if (st->status != 0 || !hasParts(v)) return;
    v->parts[1].realValue = value.low;
}

void setComplexConstantPair(KernelGenState* st, CodeValue* v, int32_t type, HighLow x, HighLow y) {
    setComplexConstant(st, v, type, x.high, y.high);
    if (st->status != 0 || !hasParts(v)) return;
    // A real type code is one below its complex counterpart, so type - 1 is the type of each
    // component.
    setRealConstantPair(st, &v->parts[0], type - 1, x);
    setRealConstantPair(st, &v->parts[1], type - 1, y);
}

// Kernels of any precision other than double-double get their immediate constants as plain double.
int32_t immediateRealType(const KernelGenState* st) {
    const int32_t precision = typePrecision(st->realType) == kPrecisionDoubleDouble ? kPrecisionDoubleDouble
                                                                                    : kPrecisionDouble;
    return makeTypeCode(kKindConstant, precision, kShapeReal);
}

void setComplexConstant(KernelGenState* st, CodeValue* v, int32_t type, long double x,
                        long double y) {
    if (st->status != 0) return;
    if (typeKind(type) != kKindConstant || typeShape(type) != kShapeComplex) {
        setStatus(st, kGenUnsupported);
        return;
    }
    if (v->type != type) {
        releaseValue(v);
        v->type = type;
    }
    allocateValue(st, v, kValueNameBytes);
    if (st->status != 0) return;
    setRealConstant(st, &v->parts[0], type - 1, x);
    setRealConstant(st, &v->parts[1], type - 1, y);
}

}  // namespace spekt::internal
