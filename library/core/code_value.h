// Typed values of the kernel generator.
//
// A CodeValue is either a named thing of the generated kernel (a local
// variable, a buffer, a built-in expression, a type name) or a constant known
// while the text is generated. Its type code has three decimal digits:
//     kind * 100 + precision * 10 + shape
// Other generator code computes with these numbers (adds 100, 200 or 10,
// subtracts 1), so the digits are fixed:
//   kind      0 constant, 1 variable, 2 buffer, 3 type-name record
//   precision reals/complex: 0 half, 1 float, 2 double, 3 double-double
//             integers:      0 unsigned int, 1 int, 2 unsigned 64-bit, 3 signed 64-bit
//   shape     1 integer, 2 real, 3 complex
// Examples: 31 is a 64-bit integer constant (most index constants), 113 a
// complex float variable, 132 a double-double real variable, 213 a buffer of
// complex float.
//
// Complex values and double-double reals own `parts`, an array of two values:
//   complex c            -> parts of type c - 1, named "%s.x" and "%s.y"
//   double-double real c -> parts of type c - 10 (double), "%s.x" (high), "%s.y" (low)
//   double-double complex-> parts of type 132, each with double parts, so the
//                           leaves are "%s.x.x", "%s.x.y", "%s.y.x", "%s.y.y"
// Constants own parts too (a complex constant keeps its two numbers in the
// parts' realValue). Buffers and type-name records never own parts.
#pragma once

#include <cstdint>

namespace spekt::internal {


struct CodeValue {
    int32_t type;  // type code; 0 = empty record
    union {
        int64_t intValue;   // integer constants
        double realValue;   // real constants
        CodeValue* parts;   // complex and double-double values: array of two
    };
    char* name;            // kinds 1-3: name text; unused by constants
    int32_t nameCapacity;  // bytes of `name`; 0 = not yet allocated
};

// Every name buffer has this size; names of up to 49 characters fit.
constexpr int32_t kValueNameBytes = 50;

// Kind digit values.
constexpr int32_t kKindConstant = 0;
constexpr int32_t kKindVariable = 1;
constexpr int32_t kKindBuffer = 2;
constexpr int32_t kKindTypeName = 3;

// Shape digit values.
constexpr int32_t kShapeInteger = 1;
constexpr int32_t kShapeReal = 2;
constexpr int32_t kShapeComplex = 3;

// Precision digit values of reals and complex values.
constexpr int32_t kPrecisionHalf = 0;
constexpr int32_t kPrecisionFloat = 1;
constexpr int32_t kPrecisionDouble = 2;
constexpr int32_t kPrecisionDoubleDouble = 3;

inline int32_t typeKind(int32_t type) { return type / 100; }
inline int32_t typePrecision(int32_t type) { return (type / 10) % 10; }
inline int32_t typeShape(int32_t type) { return type % 10; }
inline int32_t makeTypeCode(int32_t kind, int32_t precision, int32_t shape) {
    return kind * 100 + precision * 10 + shape;
}

inline bool isConstant(const CodeValue* v) { return v->type != 0 && typeKind(v->type) == kKindConstant; }
inline bool isNamed(const CodeValue* v) { return typeKind(v->type) >= kKindVariable; }
inline bool isInteger(const CodeValue* v) { return typeShape(v->type) == kShapeInteger; }
inline bool isReal(const CodeValue* v) { return typeShape(v->type) == kShapeReal; }
inline bool isComplex(const CodeValue* v) { return typeShape(v->type) == kShapeComplex; }
inline bool isDoubleDouble(const CodeValue* v) {
    return typeShape(v->type) != kShapeInteger && typePrecision(v->type) == kPrecisionDoubleDouble;
}

// A value owns parts when it is complex, or a double-double real, and is not a
// buffer or type-name record.
inline bool typeHasParts(int32_t type) {
    if (type == 0 || typeKind(type) >= kKindBuffer) return false;
    if (typeShape(type) == kShapeComplex) return true;
    return typeShape(type) == kShapeReal && typePrecision(type) == kPrecisionDoubleDouble;
}
inline bool hasParts(const CodeValue* v) { return typeHasParts(v->type) && v->parts != nullptr; }

// Type code of the parts of a value of type `type` (only meaningful when
// typeHasParts(type)).
inline int32_t partTypeOf(int32_t type) {
    return typeShape(type) == kShapeComplex ? type - 1 : type - 10;
}

}  // namespace spekt::internal
