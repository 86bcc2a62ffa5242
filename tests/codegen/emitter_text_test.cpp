// Emitted text against the fixed rules: declarations, literals, conversions,
// the complex multiply, sine/cosine, comparisons, remainders and statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gen_harness.h"
#include "common/test_name.h"

namespace {

// Type codes used below (kind-0 code + 100 for variables).
constexpr int32_t kHalfVar = 102, kHalf2Var = 103, kFloatVar = 112, kFloat2Var = 113;
// In each pair the odd code is the complex partner of the even one. In emitted text 132 becomes
// double2 and 133 struct pf_quad2.
constexpr int32_t kDoubleVar = 122, kDouble2Var = 123, kQuadVar = 132, kQuad2Var = 133;
// These are declared as unsigned int, int and long; the 64-bit unsigned code 121 appears below as
// a bare number.
constexpr int32_t kUintVar = 101, kIntVar = 111, kLongVar = 131;
// Adding 100 to a constant's code gives the variable of the same type: 12 is a float constant, 112
// a float variable.
constexpr int32_t kFloatConst = 12, kFloat2Const = 13, kDoubleConst = 22;

// Formats an expected constant the way the emitters write it: literal(0.5L, "f") gives
// 5.00000000000000000e-01f. It serves rows whose value is computed, such as a cosine, rather than
// typed in.
std::string literal(long double x, const char* suffix) {
    char text[64];
    snprintf(text, sizeof text, "%.17Le%s", x, suffix);
    return text;
}

// One table row: emit is run on a new harness of the given precision, then the complete text and
// the final status are compared. Rows that expect a nonzero status also expect empty text.
struct TextCase {
    const char* name;
    Precision precision;
    std::function<void(GenHarness&)> emit;
    std::string expected;
    int32_t status;
};

// Declares a blank value under the given name and zeroes it, so one row covers both the type's
// spelling and its zero literals.
void declare(GenHarness& h, int32_t type, const char* name) {
    CodeValue* v = h.blank(type);
    declareVariable(&h.st, v, name);
    zeroInitialize(&h.st, v);
}

// Builds the table that the parameterised test runs over. Names must stay distinct once turned
// into test names, because gtest rejects duplicates.
std::vector<TextCase> textCases() {
    const Precision F = Precision::Float, D = Precision::Double, Q = Precision::DoubleDouble;
    const Precision H = Precision::Half;
    return {
        // Declarations and zero initialisation per precision.
        {"declare complex float", F, [](GenHarness& h) { declare(h, kFloat2Var, "temp_3"); },
         "float2 temp_3;\ntemp_3.x = 0.0f;\ntemp_3.y = 0.0f;\n", 0},
        {"declare complex half", H, [](GenHarness& h) { declare(h, kHalf2Var, "t"); },
         "half2 t;\nt.x = 0.0h;\nt.y = 0.0h;\n", 0},
        {"declare complex double", D, [](GenHarness& h) { declare(h, kDouble2Var, "t"); },
         "double2 t;\nt.x = 0.0;\nt.y = 0.0;\n", 0},
        {"declare double-double real", Q, [](GenHarness& h) { declare(h, kQuadVar, "a"); },
         "double2 a;\na.x = 0.0;\na.y = 0.0;\n", 0},
        {"declare double-double complex", Q, [](GenHarness& h) { declare(h, kQuad2Var, "a"); },
         "struct pf_quad2 a;\na.x.x = 0.0;\na.x.y = 0.0;\na.y.x = 0.0;\na.y.y = 0.0;\n", 0},
        {"declare unsigned index", F, [](GenHarness& h) { declare(h, kUintVar, "stageInvocationID"); },
         "unsigned int stageInvocationID;\nstageInvocationID = 0;\n", 0},
        {"declare 64-bit indices", F,
         [](GenHarness& h) {
             // Integer types are zeroed with a plain 0, without the decimal point or suffix that
             // real types get.
             declare(h, 121, "stageInvocationID");
             declare(h, kLongVar, "s");
             declare(h, kIntVar, "i");
         },
         "ulong stageInvocationID;\nstageInvocationID = 0;\nlong s;\ns = 0;\nint i;\ni = 0;\n", 0},

        // Literals: "%lli" for integers, "%.17Le" plus the result's suffix for reals.
        {"assign real constant to float", F,
         [](GenHarness& h) { emitAssign(&h.st, h.var(kFloatVar, "x"), h.realConst(1, kFloatConst)); },
         "x = 1.00000000000000000e+00f;\n", 0},
        {"assign real constant to half", H,
         [](GenHarness& h) { emitAssign(&h.st, h.var(kHalfVar, "x"), h.realConst(0.5, kFloatConst)); },
         "x = 5.00000000000000000e-01h;\n", 0},
        {"assign real constant to double", D,
         [](GenHarness& h) { emitAssign(&h.st, h.var(kDoubleVar, "x"), h.realConst(-0.25, kDoubleConst)); },
         "x = -2.50000000000000000e-01;\n", 0},
        {"integer constant in an index statement", F,
         [](GenHarness& h) { emitMul(&h.st, h.var(kUintVar, "i"), h.var(kUintVar, "j"), h.intConst(12), nullptr); },
         "i = j * 12;\n", 0},
        {"two constants fold into one literal", F,
         [](GenHarness& h) {
             // 1.5 + 2 is computed while emitting. One operand is real, and the literal takes the
             // f suffix from the float result.
             emitAdd(&h.st, h.var(kFloatVar, "x"), h.realConst(1.5, kFloatConst), h.intConst(2));
             // Two integers folded into an index stay an integer literal, 7.
             emitAdd(&h.st, h.var(kUintVar, "i"), h.intConst(3), h.intConst(4));
         },
         "x = 3.50000000000000000e+00f;\ni = 7;\n", 0},

        // Conversions between precisions.
        {"half operand into a float sum", F,
         [](GenHarness& h) {
             // Just the operand whose precision differs from the result's gets a cast; a is
             // already float and is written bare.
             emitAdd(&h.st, h.var(kFloatVar, "x"), h.var(kFloatVar, "a"), h.var(kHalfVar, "h"));
         },
         "x = a + (float)h;\n", 0},
        {"float operand into a double product", D,
         [](GenHarness& h) {
             // The cast binds tighter than the multiplication, so a is widened first and the
             // product is formed in double.
             emitMul(&h.st, h.var(kDoubleVar, "x"), h.var(kFloatVar, "a"), h.var(kDoubleVar, "b"), nullptr);
         },
         "x = (double)a * b;\n", 0},
        {"integer operands are never converted", F,
         [](GenHarness& h) { emitMul(&h.st, h.var(kFloatVar, "x"), h.var(kUintVar, "i"), h.var(kFloatVar, "a"), nullptr); },
         "x = i * a;\n", 0},
        {"complex vector conversions", F,
         [](GenHarness& h) {
             // Whole vectors are converted by a helper named after the destination type, whether
             // the step widens or narrows.
             emitAssign(&h.st, h.var(kFloat2Var, "r"), h.var(kHalf2Var, "z"));
             emitAssign(&h.st, h.var(kHalf2Var, "z"), h.var(kFloat2Var, "r"));
             emitAssign(&h.st, h.var(kDouble2Var, "d"), h.var(kFloat2Var, "r"));
         },
         "r = conv_float2(z);\nz = conv_half2(r);\nd = conv_double2(r);\n", 0},
        {"double-double conversions", Q,
         [](GenHarness& h) {
             // Double-double values need helpers that name both source and destination. The
             // complex pair works in both directions; assigning a plain real double to a
             // double-double is refused in a later row.
             emitAssign(&h.st, h.var(kDoubleVar, "r"), h.var(kQuadVar, "q"));
             emitAssign(&h.st, h.var(kDouble2Var, "d"), h.var(kQuad2Var, "z"));
             emitAssign(&h.st, h.var(kQuad2Var, "z"), h.var(kDouble2Var, "d"));
         },
         "r = conv_pf_quad_to_double(q);\nd = conv_pf_quad2_to_double2(z);\nz = conv_double2_to_pf_quad2(d);\n", 0},
        {"negation inside the conversion", F,
         [](GenHarness& h) {
             // The minus is applied to the half value and the result is then cast. A constant, as
             // in the next call, has its sign folded into the literal instead.
             emitNegate(&h.st, h.var(kFloatVar, "x"), h.var(kHalfVar, "h"));
             emitNegate(&h.st, h.var(kFloatVar, "y"), h.realConst(2.5, kFloatConst));
         },
         "x = (float)-h;\ny = -2.50000000000000000e+00f;\n", 0},

        // Complex multiplication: through the scratch when r carries an operand's name.
        {"complex multiply into the first operand", F,
         [](GenHarness& h) {
             // With temp_0 = (1, 2) and w = (3, 4), loc_0.x goes 8, -8, -5 and loc_0.y is 6;
             // temp_0.y becomes 1 * 4 + 6 = 10, and then temp_0.x becomes -5. The x part is copied
             // last because the fma for y still reads the old temp_0.x.
             CodeValue* t = h.var(kFloat2Var, "temp_0");
             emitMul(&h.st, t, t, h.var(kFloat2Var, "w"), h.var(kFloat2Var, "loc_0"));
         },
         "loc_0.x = temp_0.y * w.y;\nloc_0.x = -loc_0.x;\nloc_0.x = fma(temp_0.x, w.x, loc_0.x);\n"
         "loc_0.y = temp_0.y * w.x;\ntemp_0.y = fma(temp_0.x, w.y, loc_0.y);\ntemp_0.x = loc_0.x;\n",
         0},
        {"complex multiply by a constant into the operand", F,
         [](GenHarness& h) {
             // Here the result matches the second operand, which needs the scratch just as much.
             // For temp_0 = (4, 8) the product with 0.5 + 0.25i is (0, 5): 2 - 2 in x and 4 + 1 in
             // y.
             CodeValue* t = h.var(kFloat2Var, "temp_0");
             emitMul(&h.st, t, h.complexConst(0.5, 0.25, kFloat2Const), t, h.var(kFloat2Var, "loc_0"));
         },
         "loc_0.x = 2.50000000000000000e-01f * temp_0.y;\nloc_0.x = -loc_0.x;\n"
         "loc_0.x = fma(5.00000000000000000e-01f, temp_0.x, loc_0.x);\n"
         "loc_0.y = 2.50000000000000000e-01f * temp_0.x;\n"
         "temp_0.y = fma(5.00000000000000000e-01f, temp_0.y, loc_0.y);\ntemp_0.x = loc_0.x;\n",
         0},
        {"complex multiply into a third register", F,
         [](GenHarness& h) {
             // The result has a name of its own, so both components are built in place and a null
             // scratch is accepted.
             emitMul(&h.st, h.var(kFloat2Var, "temp_1"), h.var(kFloat2Var, "temp_0"), h.var(kFloat2Var, "w"), nullptr);
         },
         "temp_1.x = temp_0.y * w.y;\ntemp_1.x = -temp_1.x;\ntemp_1.x = fma(temp_0.x, w.x, temp_1.x);\n"
         "temp_1.y = temp_0.y * w.x;\ntemp_1.y = fma(temp_0.x, w.y, temp_1.y);\n",
         0},
        {"aliased complex multiply without scratch", F,
         [](GenHarness& h) {
             // Building x directly in temp_0 would destroy the value that y still needs. Without a
             // scratch the call writes nothing and sets status 6.
             CodeValue* t = h.var(kFloat2Var, "temp_0");
             emitMul(&h.st, t, t, h.var(kFloat2Var, "w"), nullptr);
         },
         "", 6},
        {"complex times real", F,
         [](GenHarness& h) {
             // A real factor scales each component separately; no component depends on the other,
             // so no scratch is involved.
             emitMul(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloatVar, "s"), nullptr);
         },
         "r.x = a.x * s;\nr.y = a.y * s;\n", 0},

        // Sine and cosine.
        {"sincos of a double angle through a scalar", D,
         [](GenHarness& h) { emitSinCos(&h.st, h.var(kDouble2Var, "w"), h.var(kDoubleVar, "angle")); },
         "{\ndouble sincosTemp;\nw.y = sincos(angle, &sincosTemp);\nw.x = sincosTemp;\n}\n", 0},
        {"two native calls in float", F,
         [](GenHarness& h) { emitSinCos(&h.st, h.var(kFloat2Var, "w"), h.var(kFloatVar, "angle")); },
         "w.x = native_cos(angle);\nw.y = native_sin(angle);\n", 0},
        {"constant angle written with the result's suffix", F,
         [](GenHarness& h) { emitSinCos(&h.st, h.var(kFloat2Var, "w"), h.realConst(0.5, kDoubleConst)); },
         "w.x = " + literal(std::cos(0.5L), "f") + ";\nw.y = " + literal(std::sin(0.5L), "f") + ";\n", 0},
        {"no sincos in double-double", Q,
         [](GenHarness& h) { emitSinCos(&h.st, h.var(kQuad2Var, "w"), h.var(kQuadVar, "angle")); }, "", 6},

        // Comparisons open blocks; two constants are decided now.
        {"comparison of constants", F,
         [](GenHarness& h) {
             // The condition is decided while emitting, but the block is still opened, so a later
             // emitEnd has a brace to match.
             emitIfLess(&h.st, h.intConst(3), h.intConst(4));
             emitIfLess(&h.st, h.intConst(4), h.intConst(3));
             emitIfGreaterEqual(&h.st, h.realConst(2.5, kDoubleConst), h.intConst(2));
             // A NaN operand makes the condition 0. This holds for the not-equal call below as
             // well, although the != operator in C would yield true there.
             emitIfEqual(&h.st, h.realConst(NAN, kDoubleConst), h.realConst(NAN, kDoubleConst));
             emitIfNotEqual(&h.st, h.realConst(NAN, kDoubleConst), h.intConst(1));
         },
         "if (1) {\nif (0) {\nif (1) {\nif (0) {\nif (0) {\n", 0},
        {"comparison operands without suffix", F,
         [](GenHarness& h) {
             // Constants in comparisons carry no suffix: the 2.5 in the next call is written
             // without f even though x is a float.
             emitIfLess(&h.st, h.var(kUintVar, "inoutID"), h.intConst(5));
             emitIfGreaterEqual(&h.st, h.realConst(2.5, kFloatConst), h.var(kFloatVar, "x"));
             emitIfNotEqual(&h.st, h.var(kUintVar, "a"), h.var(kUintVar, "b"));
             // Else closes the innermost block and opens its alternative in one line. The two
             // outer blocks stay open here, which does no harm because the text is compared and
             // not compiled.
             emitElse(&h.st);
             emitEnd(&h.st);
         },
         "if (inoutID < 5) {\nif (2.50000000000000000e+00 >= x) {\nif (a != b) {\n}else{\n}\n", 0},
        {"comparison of complex values", F,
         [](GenHarness& h) { emitIfEqual(&h.st, h.var(kFloat2Var, "a"), h.var(kFloat2Var, "b")); }, "", 6},
        {"block guard closes the block", F,
         [](GenHarness& h) {
             CodeValue* i = h.var(kUintVar, "i");
             emitIfLess(&h.st, i, h.intConst(4));
             // The closing brace is written when block goes out of scope at the end of the lambda,
             // after the increment and before the test reads the text.
             BlockGuard block(&h.st);
             emitIncrement(&h.st, i);
         },
         "if (i < 4) {\ni = i + 1;\n}\n", 0},
        {"guards close in reverse order; one for a block not opened closes nothing", F,
         [](GenHarness& h) {
             // Locals are destroyed in reverse order, so inner closes first, skipped writes
             // nothing and outer closes last: two braces for two opened blocks.
             CodeValue* i = h.var(kUintVar, "i");
             emitIfLess(&h.st, i, h.intConst(4));
             BlockGuard outer(&h.st);
             BlockGuard skipped(&h.st, false);
             emitIfGreater(&h.st, i, h.intConst(1));
             BlockGuard inner(&h.st);
             emitIncrement(&h.st, i);
         },
         "if (i < 4) {\nif (i > 1) {\ni = i + 1;\n}\n}\n", 0},
        {"barrier", F, [](GenHarness& h) { emitBarrier(&h.st); }, "barrier(CLK_LOCAL_MEM_FENCE);\n\n", 0},

        // Index arithmetic that must compile: no integer fma() or ceil().
        {"remainder forms", F,
         [](GenHarness& h) {
             CodeValue* i = h.var(kUintVar, "i");
             CodeValue* j = h.var(kUintVar, "j");
             // The four calls cover a variable or a constant on either side; with two constants
             // the remainder is folded, 17 % 5 = 2.
             emitMod(&h.st, i, j, h.var(kUintVar, "k"));
             emitMod(&h.st, i, j, h.intConst(8));
             emitMod(&h.st, i, h.intConst(8), j);
             emitMod(&h.st, i, h.intConst(17), h.intConst(5));
         },
         "i = j % k;\ni = j % 8;\ni = 8 % j;\ni = 2;\n", 0},
        {"integer fma and ceiling division", F,
         [](GenHarness& h) {
             CodeValue* i = h.var(kUintVar, "i");
             CodeValue* j = h.var(kUintVar, "j");
             // OpenCL's fma takes floating-point operands, so an index result gets a plain product
             // and sum.
             emitFma(&h.st, i, j, h.intConst(4), h.var(kUintVar, "k"));
             // Adding the comparison rounds up without real arithmetic: j = 9 gives 2 + 1 = 3, and
             // j = 8 gives 2 + 0 = 2. No j + 3 is formed that could wrap around.
             emitCeilDiv(&h.st, i, j, h.intConst(4));
         },
         "i = j * 4 + k;\ni = j / 4 + (j % 4 != 0);\n", 0},
        {"real fma and ceiling division", F,
         [](GenHarness& h) {
             CodeValue* x = h.var(kFloatVar, "x");
             CodeValue* a = h.var(kFloatVar, "a");
             emitFma(&h.st, x, a, h.var(kFloatVar, "b"), h.var(kFloatVar, "c"));
             // The constant factors fold first, 2 * 3 = 6, which leaves a simple addition and no
             // fma call.
             emitFma(&h.st, x, h.realConst(2, kFloatConst), h.intConst(3), a);
             // A real result divides and then calls ceil, in contrast to the integer form above.
             emitCeilDiv(&h.st, x, a, h.var(kFloatVar, "b"));
         },
         "x = fma(a, b, c);\nx = 6.00000000000000000e+00f + a;\nx = ceil(a / b);\n", 0},
        {"fma with every operand constant folds to one literal", F,
         [](GenHarness& h) {
             // The value is 2 * 3 + 1.5 = 7.5, written once with the result's suffix.
             emitFma(&h.st, h.var(kFloatVar, "x"), h.realConst(2, kFloatConst), h.intConst(3),
                     h.realConst(1.5, kFloatConst));
         },
         "x = 7.50000000000000000e+00f;\n", 0},
        {"complex fma: real product with a real, then a complex addend", F,
         [](GenHarness& h) {
             CodeValue* r = h.var(kFloat2Var, "r");
             CodeValue* a = h.var(kFloatVar, "a");
             CodeValue* b = h.var(kFloatVar, "b");
             // With three real operands both components are equal, so the fma is written once and
             // r.y copies r.x.
             emitFma(&h.st, r, a, b, h.var(kFloatVar, "c"));
             emitFma(&h.st, r, a, b, h.var(kFloat2Var, "z"));
             // A complex first factor is allowed when the second is real: w.x and w.y are each
             // multiplied by b and added to the matching component of z.
             emitFma(&h.st, r, h.var(kFloat2Var, "w"), b, h.var(kFloat2Var, "z"));
         },
         "r.x = fma(a, b, c);\nr.y = r.x;\nr.x = fma(a, b, z.x);\nr.y = fma(a, b, z.y);\n"
         "r.x = fma(w.x, b, z.x);\nr.y = fma(w.y, b, z.y);\n",
         0},

        // Other complex forms.
        {"conjugate", F,
         [](GenHarness& h) {
             CodeValue* w = h.var(kFloat2Var, "w");
             // In place, x already has its value, so just the sign of y changes; into another
             // variable both components are written.
             emitConjugate(&h.st, w, w);
             emitConjugate(&h.st, h.var(kFloat2Var, "r"), w);
         },
         "w.y = -w.y;\nr.x = w.x;\nr.y = -w.y;\n", 0},
        {"add times i through the scratch", F,
         [](GenHarness& h) {
             // Multiplying by i turns (x, y) into (-y, x): b = (3, 4) gives s = (-4, 3), which is
             // then added to a.
             emitAddTimesI(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloat2Var, "b"),
                           h.var(kFloat2Var, "s"));
             // The subtraction puts the opposite sign into the scratch, s = (b.y, -b.x), so the
             // final two statements are the same additions as before.
             emitSubTimesI(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloat2Var, "b"),
                           h.var(kFloat2Var, "s"));
         },
         "s.x = -b.y;\ns.y = b.x;\nr.x = a.x + s.x;\nr.y = a.y + s.y;\n"
         "s.x = b.y;\ns.y = -b.x;\nr.x = a.x + s.x;\nr.y = a.y + s.y;\n",
         0},
        {"complex plus real", F,
         [](GenHarness& h) {
             // The real operand is applied to both components, unlike ordinary complex
             // subtraction: (5, 7) minus 2 gives (3, 5).
             emitSub(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloatVar, "x"));
         },
         "r.x = a.x - x;\nr.y = a.y - x;\n", 0},
        {"complex divided by real", F,
         [](GenHarness& h) {
             // The integer constant is written as 2, with neither suffix nor cast, and the
             // division goes component by component.
             emitDiv(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.intConst(2));
         },
         "r.x = a.x / 2;\nr.y = a.y / 2;\n", 0},

        // Unsupported operand kinds.
        {"variable into a constant result", F,
         [](GenHarness& h) { emitAdd(&h.st, h.blank(31), h.var(kUintVar, "i"), h.intConst(1)); }, "", 6},
        {"complex by complex division", F,
         [](GenHarness& h) {
             // Just a real divisor is supported for a complex dividend; a complex one sets status
             // 6 and leaves the text empty.
             emitDiv(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloat2Var, "b"));
         },
         "", 6},
        {"remainder of reals", F,
         [](GenHarness& h) { emitMod(&h.st, h.var(kFloatVar, "x"), h.var(kFloatVar, "a"), h.intConst(2)); }, "", 6},
        {"complex times complex inside fma", F,
         [](GenHarness& h) {
             // At most one factor of an fma may be complex. A full complex product has to go
             // through emitMul, with a scratch if the result is an operand.
             emitFma(&h.st, h.var(kFloat2Var, "r"), h.var(kFloat2Var, "a"), h.var(kFloat2Var, "b"),
                     h.var(kFloat2Var, "c"));
         },
         "", 6},
        {"fma into a constant result from a variable", F,
         [](GenHarness& h) { emitFma(&h.st, h.blank(31), h.var(kUintVar, "i"), h.intConst(2), h.intConst(3)); },
         "", 6},
        {"complex addend into a real fma", F,
         [](GenHarness& h) {
             // A complex addend has two components and the real result has room for one, so the
             // call is refused.
             emitFma(&h.st, h.var(kFloatVar, "x"), h.var(kFloatVar, "a"), h.var(kFloatVar, "b"),
                     h.var(kFloat2Var, "z"));
         },
         "", 6},
        {"plain double into double-double", Q,
         [](GenHarness& h) { emitAssign(&h.st, h.var(kQuadVar, "q"), h.var(kDoubleVar, "d")); }, "", 6},
        {"the first status wins", F,
         [](GenHarness& h) {
             // The remainder of reals sets status 6. The later setStatus(2) does not replace it,
             // and the assignment, valid by itself, writes nothing once a status is set.
             emitMod(&h.st, h.var(kFloatVar, "x"), h.var(kFloatVar, "a"), h.intConst(2));
             setStatus(&h.st, 2);
             emitAssign(&h.st, h.var(kFloatVar, "y"), h.intConst(1));
         },
         "", 6},
    };
}

class EmitterText : public ::testing::TestWithParam<TextCase> {};

// Runs one row on its own harness, so neither text nor status carries over between rows.
// Comparison is on the whole text, so statement order, spacing and line breaks are all part of
// what the rows fix.
TEST_P(EmitterText, WritesTheFixedText) {
    const TextCase& c = GetParam();
    GenHarness h(c.precision);
    // A harness that failed during setup would suppress the emitted text, so the row stops here
    // instead of reporting a misleading difference.
    ASSERT_EQ(h.st.status, 0);
    c.emit(h);
    EXPECT_EQ(h.text(), c.expected);
    EXPECT_EQ(h.st.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Rows, EmitterText, ::testing::ValuesIn(textCases()),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // while the row names contain spaces and punctuation.
                             return testName(info.param.name);
                         });

}  // namespace
