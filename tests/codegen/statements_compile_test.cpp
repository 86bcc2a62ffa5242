// Every emitter's statements in every precision must be accepted by an
// OpenCL C compiler: the device compiler (float, double, double-double) and,
// for half-precision memory values which the device lacks, clang's OpenCL
// front end when it is installed. Sine and cosine also run on the device.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device_kernel.h"
#include "gen_harness.h"

namespace {

// Conversion helpers the mixed-precision statements call; kernels get them
// from the kernel assembly, these tests write their own.
const char* const kConversions[] = {
    // float kernels
    "float2 conv_float2(double2 v) { return (float2)((float)v.x, (float)v.y); }\n"
    "double2 conv_double2(float2 v) { return (double2)((double)v.x, (double)v.y); }\n",
    // double kernels
    "double2 conv_double2(float2 v) { return (double2)((double)v.x, (double)v.y); }\n"
    "float2 conv_float2(double2 v) { return (float2)((float)v.x, (float)v.y); }\n",
    // double-double kernels
    "double2 conv_double_to_pf_quad(double v) { return (double2)(v, 0.0); }\n"
    "double conv_pf_quad_to_double(double2 v) { return v.x; }\n"
    "struct pf_quad2 conv_double2_to_pf_quad2(double2 v) { struct pf_quad2 r; r.x = (double2)(v.x, 0.0); "
    "r.y = (double2)(v.y, 0.0); return r; }\n"
    "double2 conv_pf_quad2_to_double2(struct pf_quad2 v) { return (double2)(v.x.x, v.y.x); }\n",
    // half memory with float compute
    "float2 conv_float2(half2 v) { return (float2)((float)v.x, (float)v.y); }\n"
    "half2 conv_half2(float2 v) { return (half2)((half)v.x, (half)v.y); }\n",
};

// The emitters' operands. Each pointer refers to an element of the harness's deque, so it stays
// valid while later constants are appended and dangles once the GenHarness is gone.
struct Kernel {
    CodeValue *x, *y, *a, *b, *c, *w, *angle, *i, *j, *other, *otherComplex;
};

// Takes a value with buffers but no name, then emits its declaration and a zeroing statement under
// that name. The zeroing lets later statements read the variable before any of them assigns it. It
// must be called where a declaration is legal, after the kernel's opening brace.
CodeValue* declared(GenHarness& h, int32_t type, const char* name) {
    CodeValue* v = h.blank(type);
    declareVariable(&h.st, v, name);
    zeroInitialize(&h.st, v);
    return v;
}

// Writes a kernel that uses every emitter with variables and constants.
std::string everyStatementKernel(GenHarness& h, Precision p) {
    // The kernel is compiled but never run, so the numbers it would compute do not matter; what
    // counts is that each operand combination yields valid text.
    KernelGenState* st = &h.st;
    const bool quad = p == Precision::DoubleDouble;
    // Adding 100 to a constant's type code gives the code of a variable of the same type, as with
    // integer constants of type 31 and variables of type 131.
    const int32_t realVar = st->realType + 100, complexVar = st->complexType + 100;
    const int32_t realConst = st->realType;
    appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n");
    if (p == Precision::Half) appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp16 : enable\n");
    // The double-double helpers below take and return struct pf_quad2, so the type has to come
    // before them in the source.
    if (quad) emitDoubleDoubleType(st);
    // The table keeps the half helpers last, unlike the enum: Half (0) picks entry 3, while Float
    // (1), Double (2) and DoubleDouble (3) pick entries 0, 1 and 2.
    appendFormatted(st, "%s", kConversions[static_cast<int>(p) == 0 ? 3 : static_cast<int>(p) - 1]);
    appendFormatted(st, "__kernel void everyStatement(__global float* out) {\n");
    // These three values belong to the generator state, not to the harness's deque. They are
    // declared at the top of the kernel body so that every later statement is in their scope.
    if (quad) {
        CodeValue* scratch[] = {&st->tempQuad, &st->tempQuad2, &st->tempQuad3};
        const char* names[] = {"tempQuad", "tempQuad2", "tempQuad3"};
        for (int k = 0; k < 3; k++) {
            scratch[k]->type = 133;
            declareVariable(st, scratch[k], names[k]);
        }
    }
    Kernel k{};
    k.x = declared(h, realVar, "x");
    k.y = declared(h, realVar, "y");
    k.a = declared(h, complexVar, "a");
    k.b = declared(h, complexVar, "b");
    k.c = declared(h, complexVar, "c");
    k.w = declared(h, complexVar, "w");
    k.angle = declared(h, realVar, "angle");
    k.i = declared(h, st->uintType + 100, "i");
    k.j = declared(h, st->uintType + 100, "j");
    // A value of another precision, for the conversions.
    const int32_t otherReal = p == Precision::Half ? 102 : p == Precision::Float ? 122 : p == Precision::Double ? 112 : 122;
    k.other = declared(h, otherReal, "other");
    // A complex code is one above its real code: a float kernel has 122 for the real value and 123
    // for the pair.
    k.otherComplex = declared(h, otherReal + 1, "otherComplex");
    CodeValue* half = h.realConst(0.5, realConst);
    CodeValue* three = h.intConst(3);
    CodeValue* cz = h.complexConst(0.25, -0.75, st->complexType);

    // reals
    emitAssign(st, k.x, half);
    // The destination is also an operand here and in several calls below, so updating in place is
    // covered along with writing to a separate variable.
    emitAdd(st, k.x, k.x, k.y);
    emitSub(st, k.y, three, k.x);
    emitMul(st, k.x, k.x, k.y, nullptr);
    emitFma(st, k.y, k.x, k.y, half);
    emitFma(st, k.y, half, three, k.x);
    emitDiv(st, k.x, k.x, k.y);
    emitNegate(st, k.y, k.x);
    emitIncrement(st, k.x);
    emitMul(st, k.x, k.i, half, nullptr);
    // The ceiling division of reals and the mixed-precision real add are left out for
    // double-double, so only the other three precisions check their text.
    if (!quad) {
        emitCeilDiv(st, k.y, k.x, k.y);
        emitAdd(st, k.x, k.x, k.other);
    }
    // complex values
    emitAssign(st, k.a, k.b);
    emitAssign(st, k.a, cz);
    // Assigning in both directions brings in both helpers of the pair: in a float kernel,
    // conv_float2 on the way in and conv_double2 on the way out.
    emitAssign(st, k.a, k.otherComplex);
    emitAssign(st, k.otherComplex, k.a);
    emitAdd(st, k.a, k.a, k.b);
    emitSub(st, k.a, k.b, k.x);
    // The destination a is also a factor, so w goes along as a fourth value. The product written
    // to c, which is neither factor, passes nullptr instead.
    emitMul(st, k.a, k.a, k.b, k.w);
    emitMul(st, k.a, cz, k.a, k.w);
    emitMul(st, k.c, k.a, k.b, nullptr);
    emitMul(st, k.a, k.b, k.x, nullptr);
    emitMul(st, k.a, k.x, k.y, nullptr);
    // The three calls vary which operands are complex: complex times real plus complex, real times
    // real plus complex, and real times complex plus real.
    emitFma(st, k.a, k.b, k.x, k.c);
    emitFma(st, k.a, k.x, k.y, k.c);
    emitFma(st, k.a, k.x, k.b, k.y);
    emitDiv(st, k.a, k.b, k.x);
    emitNegate(st, k.a, k.b);
    emitConjugate(st, k.a, k.a);
    emitConjugate(st, k.a, k.b);
    emitAddTimesI(st, k.a, k.a, k.b, k.w);
    emitSubTimesI(st, k.a, k.b, k.a, k.w);
    if (!quad) {
        emitSinCos(st, k.w, k.angle);
        emitSinCos(st, k.w, half);
    }
    // indices
    emitAssign(st, k.i, three);
    emitMul(st, k.i, k.j, three, nullptr);
    emitAdd(st, k.i, k.i, k.j);
    // Constants made inside a call are still owned by the harness, so nothing has to be released
    // here.
    emitSub(st, k.j, k.i, h.intConst(1));
    emitDiv(st, k.i, k.i, three);
    // Ceiling division and modulo each appear with a constant divisor (4 and 8) and with a
    // variable one.
    emitCeilDiv(st, k.i, k.j, h.intConst(4));
    emitCeilDiv(st, k.j, k.i, k.j);
    emitMod(st, k.i, k.j, h.intConst(8));
    emitMod(st, k.i, k.i, k.j);
    emitFma(st, k.i, k.j, three, k.i);
    emitIncrement(st, k.i);
    // blocks
    emitIfLess(st, k.i, three);
    {
        // The guard closes the outer if when this C++ scope ends, which is why that if has no
        // emitEnd of its own. The inner if and else share the single explicit emitEnd.
        BlockGuard block(st);
        emitIfEqual(st, k.j, k.i);
        emitIncrement(st, k.j);
        emitElse(st);
        emitIncrement(st, k.i);
        emitEnd(st);
    }
    if (!quad) {
        emitIfGreaterEqual(st, k.x, half);
        emitEnd(st);
    }
    // Both sides are constants, 3 and 4, so no variable takes part in the condition; the block
    // still needs its emitEnd.
    emitIfNotEqual(st, three, h.intConst(4));
    emitEnd(st);
    emitBarrier(st);
    // In double-double a real is a double2 and a complex value a struct of two of them, so one
    // more .x is needed to reach a scalar that can be cast to float: x.x and a.x.x.
    const char* real = quad ? "%s.x" : "%s";
    appendFormatted(st, "out[get_global_id(0)] = (float)(i + j) + (float)");
    appendFormatted(st, real, k.x->name);
    appendFormatted(st, " + (float)a.x%s;\n}\n", quad ? ".x" : "");
    return h.text();
}

// Returns true only when clang exits with 0. Whatever it prints is appended to *diagnostics even
// on success, so the caller can look for warnings. False also covers a temporary file or a pipe
// that could not be created.
bool runClangSyntaxCheck(const std::string& source, std::string* diagnostics) {
    char path[] = "/tmp/spekt_statementsXXXXXX";
    // mkstemp replaces the X characters in path itself, so path then names the created file for
    // the command and for remove. That name has no .cl ending, hence the explicit -x cl.
    int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "w");
    fputs(source.c_str(), f);
    fclose(f);
    // popen reads standard output only, while clang reports on standard error, so the two are
    // merged.
    std::string command = std::string("clang -x cl -cl-std=CL1.2 -Xclang -finclude-default-header "
                                      "-fsyntax-only ") + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) *diagnostics += line;
    int rc = pipe != nullptr ? pclose(pipe) : -1;
    remove(path);
    return rc == 0;
}

bool clangAvailable() { return system("clang --version > /dev/null 2>&1") == 0; }

// Indexed by the enum's value, so the names must stay in the order of Precision.
std::string precisionName(const ::testing::TestParamInfo<Precision>& info) {
    static const char* const kNames[] = {"Half", "Float", "Double", "DoubleDouble"};
    return kNames[static_cast<int>(info.param)];
}

class EveryStatement : public ::testing::TestWithParam<Precision> {};

TEST_P(EveryStatement, CompilesOnTheDevice) {
    SPEKT_REQUIRE_DEVICE(env);
    // Needed in every precision, because the generated source enables cl_khr_fp64 even for half
    // and float.
    if (!deviceHasDouble(env)) GTEST_SKIP() << "device has no double precision";
    if (GetParam() == Precision::Half && !deviceHasHalf(env)) GTEST_SKIP() << "device has no half precision";
    GenHarness h(GetParam());
    std::string source = everyStatementKernel(h, GetParam());
    // A generator error is reported here, with the text so far, before it can show up as a
    // confusing compiler message.
    ASSERT_EQ(h.st.status, 0) << source;
    std::string log;
    cl_kernel kernel = buildTestKernel(env, source, "everyStatement", &log);
    ASSERT_NE(kernel, nullptr) << log << "\n" << source;
    clReleaseKernel(kernel);
}

// Needs no OpenCL device, so the half and double statements are checked even where the device test
// skips.
TEST_P(EveryStatement, PassesClangSyntaxCheck) {
    if (!clangAvailable()) GTEST_SKIP() << "clang not installed";
    GenHarness h(GetParam());
    std::string source = everyStatementKernel(h, GetParam());
    ASSERT_EQ(h.st.status, 0) << source;
    std::string diagnostics;
    EXPECT_TRUE(runClangSyntaxCheck(source, &diagnostics)) << diagnostics << "\n" << source;
    // Warnings leave clang's exit status at 0, so they are searched for separately.
    EXPECT_EQ(diagnostics.find("warning"), std::string::npos) << diagnostics;
}

INSTANTIATE_TEST_SUITE_P(Precisions, EveryStatement,
                         ::testing::Values(Precision::Half, Precision::Float, Precision::Double,
                                           Precision::DoubleDouble),
                         precisionName);

// Sine and cosine of variable angles give the right values: one sincos
// through a scalar in double, two native calls in float.
TEST(SinCosDevice, ValuesInDoubleAndFloat) {
    SPEKT_REQUIRE_DEVICE(env);
    if (!deviceHasDouble(env)) GTEST_SKIP() << "device has no double precision";
    const size_t n = 64;
    std::vector<double> angles(n);
    // Runs from -3.2 at k = 0 to 3.2 at k = 63 in steps of about 0.1, slightly more than a full
    // turn, so all quadrants and both sides of -pi and pi are covered.
    for (size_t k = 0; k < n; k++) angles[k] = -3.2 + 6.4 * static_cast<double>(k) / (n - 1);
    struct Case {
        Precision p;
        double tolerance;
    };
    for (Case c : {Case{Precision::Double, 8 * DBL_EPSILON}, Case{Precision::Float, 1e-4}}) {
        GenHarness h(c.p);
        KernelGenState* st = &h.st;
        const char* real = lookupTypeName(st, st->realType)->name;
        const char* complex = lookupTypeName(st, st->complexType)->name;
        appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n");
        // Both buffers hold doubles in either precision, so the host code is shared; the float
        // kernel narrows the angle on reading and widens the results on writing.
        appendFormatted(st, "__kernel void sincosTest(__global const double* in, __global double2* out) {\n");
        CodeValue* w = declared(h, st->complexType + 100, "w");
        CodeValue* angle = declared(h, st->realType + 100, "angle");
        appendFormatted(st, "angle = (%s)in[get_global_id(0)];\n", real);
        emitSinCos(st, w, angle);
        appendFormatted(st, "out[get_global_id(0)] = (double2)((double)w.x, (double)w.y);\n}\n");
        (void)complex;
        ASSERT_EQ(st->status, 0);
        std::string log;
        cl_kernel kernel = buildTestKernel(env, h.text(), "sincosTest", &log);
        ASSERT_NE(kernel, nullptr) << log << "\n" << h.text();
        DeviceBuffer in(env, angles.data(), n * sizeof(double)), out(env, nullptr, 2 * n * sizeof(double));
        ASSERT_TRUE(runTestKernel(env, kernel, {&in, &out}, n));
        std::vector<double> result(2 * n);
        ASSERT_TRUE(out.read(result.data(), result.size() * sizeof(double)));
        for (size_t k = 0; k < n; k++) {
            // The float kernel sees the angle rounded to float, so the reference uses the same
            // rounded angle and the input's rounding does not count as an error of the sine or
            // cosine.
            double a = c.p == Precision::Float ? static_cast<double>(static_cast<float>(angles[k])) : angles[k];
            // Each work item writes a double2, so cosine k is at index 2k and sine k at 2k + 1.
            EXPECT_NEAR(result[2 * k], std::cos(a), c.tolerance) << "cos " << a;
            EXPECT_NEAR(result[2 * k + 1], std::sin(a), c.tolerance) << "sin " << a;
        }
    }
}

}  // namespace
