// Double-double arithmetic written by the emitters, compiled and run on the
// device, against host arithmetic in binary128 (113-bit significand), which
// resolves the ~106 bits a double-double carries.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "device_kernel.h"
#include "gen_harness.h"

namespace {

using Wide = __float128;

// Two doubles with hi first, the same layout as the kernel's double2 (x = hi, y = lo), so vectors
// of DD are copied to and from device buffers as they are.
struct DD {
    double hi, lo;
};

// The sum is exact as long as the bits of hi and lo together span no more than 113 places, as in
// 2^60 + 1.
Wide wide(const DD& v) { return static_cast<Wide>(v.hi) + static_cast<Wide>(v.lo); }
Wide absWide(Wide x) { return x < 0 ? -x : x; }
// The double-double nearest to a binary128 value.
DD toDD(Wide x) {
    double hi = static_cast<double>(x);
    // Subtracting the rounded hi leaves the rounding error, at most half a unit in the last place
    // of hi, so the two parts do not overlap.
    return DD{hi, static_cast<double>(x - static_cast<Wide>(hi))};
}

constexpr double kUnitSquared = 0x1p-106;  // (2^-53)^2

// One output of the kernel: what it computes and how close it must be.
enum class Check { Add, Sub, Mul, Fma, Div, MulInPlace, DivIntoDivisor, MulConstant, AddConstant, Negate };
// Stride of a result row. The store() calls, the output buffer's size and the expect table all
// depend on it, so a new output must be added to each of them.
constexpr int kOutputs = 10;

// Index of each output in the kernel's result row.
struct KernelValues {
    // Operands and result of the generated kernel. The test needs third and tenth after
    // generation, to read back the constants that were really used.
    CodeValue *a, *b, *c, *r, *third, *tenth;
};

// Writes a kernel that loads one row of a, b and c, computes ten results in vr and stores each
// before the next overwrites it. The harness must outlive the use of v, whose third and tenth are
// read later.
std::string ddArithmeticKernel(GenHarness& h, KernelValues* v) {
    KernelGenState* st = &h.st;
    appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n\n");
    emitDoubleDoubleType(st);
    appendFormatted(st,
                    "__kernel void ddArithmetic(__global const double2* a, __global const double2* b, "
                    "__global const double2* c, __global double2* out) {\n");
    // The scratch values are declared at the top of the kernel body, so that arithmetic emitted
    // further down can refer to them by name.
    CodeValue* scratch[] = {&st->tempQuad, &st->tempQuad2, &st->tempQuad3};
    const char* scratchNames[] = {"tempQuad", "tempQuad2", "tempQuad3"};
    for (int i = 0; i < 3; i++) {
        // Code 133 is the complex double-double, declared as struct pf_quad2; the operands below
        // use 132, the real one, declared as double2.
        scratch[i]->type = 133;
        declareVariable(st, scratch[i], scratchNames[i]);
        zeroInitialize(st, scratch[i]);
    }
    v->a = h.blank(132);
    v->b = h.blank(132);
    v->c = h.blank(132);
    v->r = h.blank(132);
    declareVariable(st, v->a, "va");
    declareVariable(st, v->b, "vb");
    declareVariable(st, v->c, "vc");
    declareVariable(st, v->r, "vr");
    appendFormatted(st, "unsigned int i = get_global_id(0);\nva = a[i];\nvb = b[i];\nvc = c[i];\n");
    v->third = h.realConst(1.0L / 3, 32);
    v->tenth = h.realConst(0.1L, 32);

    // Row i takes ten consecutive slots: output 3 of work item 2 lands in out[10 * 2 + 3] =
    // out[23].
    auto store = [&](int k) { appendFormatted(st, "out[%d * i + %d] = vr;\n", kOutputs, k); };
    emitAdd(st, v->r, v->a, v->b);
    store(0);
    emitSub(st, v->r, v->a, v->b);
    store(1);
    emitMul(st, v->r, v->a, v->b, nullptr);
    store(2);
    emitFma(st, v->r, v->a, v->b, v->c);
    store(3);
    emitDiv(st, v->r, v->a, v->b);
    store(4);
    // vr now holds a, so result and first operand are one variable. The product must still equal
    // output 2's a * b, which fails if a part of vr is overwritten while it is still needed.
    emitAssign(st, v->r, v->a);
    emitMul(st, v->r, v->r, v->b, nullptr);  // the result is the first operand
    store(5);
    emitAssign(st, v->r, v->b);
    emitDiv(st, v->r, v->a, v->r);  // the result is the divisor
    store(6);
    emitMul(st, v->r, v->a, v->third, nullptr);
    store(7);
    emitAdd(st, v->r, v->tenth, v->a);
    store(8);
    emitNegate(st, v->r, v->a);
    store(9);
    appendFormatted(st, "}\n");
    return h.text();
}

// Parallel columns, one entry per work item; push keeps them the same length. a, b and c are
// uploaded, while exact stays on the host.
struct Inputs {
    std::vector<DD> a, b, c;
    std::vector<bool> exact;  // add/sub results of this row must be exact
    void push(DD x, DD y, DD z, bool exactSum = false) {
        a.push_back(x);
        b.push_back(y);
        c.push_back(z);
        exact.push_back(exactSum);
    }
};

DD randomDD(std::mt19937_64& rng, int exponentSpread) {
    std::uniform_real_distribution<double> unit(1.0, 2.0), low(-0.5, 0.5);
    std::uniform_int_distribution<int> exponent(-exponentSpread, exponentSpread), sign(0, 1);
    double hi = std::ldexp(unit(rng), exponent(rng)) * (sign(rng) ? -1 : 1);
    // The added low part can exceed half a unit in the last place of hi: with hi = 1.5 and low
    // near 0.5 it reaches about 0.75 units. toDD therefore splits the sum again into a proper
    // pair.
    Wide x = static_cast<Wide>(hi) + static_cast<Wide>(hi) * static_cast<Wide>(std::ldexp(low(rng), -52));
    return toDD(x);
}

Inputs makeInputs() {
    Inputs in;
    // The fixed seed gives the same rows on every run of a given build, so a failing row number
    // can be looked up again.
    std::mt19937_64 rng(20240611);
    for (int k = 0; k < 48; k++) in.push(randomDD(rng, 20), randomDD(rng, 20), randomDD(rng, 20));
    // Cancellation: the high parts cancel exactly and only the low parts remain.
    in.push(DD{0x1p60, 1.0}, DD{-0x1p60, 0.0}, DD{1, 0}, true);       // (2^60 + 1) - 2^60
    in.push(DD{1.0, 0x1p-80}, DD{-1.0, 0.0}, DD{0.5, 0}, true);       // 2^-80 survives
    for (int k = 0; k < 8; k++) {
        DD x = randomDD(rng, 10);
        // The two low parts differ by far less than a factor of two, so their difference is itself
        // a double and the test can demand zero error.
        DD y{-x.hi, -x.lo * (1 - 0x1p-20)};  // sum is x.lo * 2^-20
        in.push(x, y, randomDD(rng, 10), true);
    }
    // Near-cancelling sums with different high parts.
    for (int k = 0; k < 8; k++) {
        DD x = randomDD(rng, 5);
        // The sum is about -x * 2^-30 for k = 0, down to -x * 2^-37 for k = 7, so most leading
        // bits cancel.
        DD y = toDD(-wide(x) * (1 + static_cast<Wide>(std::ldexp(1.0, -30 - k))));
        // fma operand that cancels the product almost entirely
        DD z = toDD(-(wide(x) * wide(y)) * (1 + static_cast<Wide>(0x1p-40)));
        in.push(x, y, z);
    }
    // Division to full precision and by an equal value.
    in.push(DD{1, 0}, DD{3, 0}, DD{0, 0});
    DD same = randomDD(rng, 3);
    in.push(same, same, DD{0, 0});
    return in;
}

// Generates the kernel, runs it once over all input rows and compares the ten outputs of each row
// with the same operation in binary128.
TEST(DoubleDoubleDevice, ArithmeticMatchesBinary128) {
    SPEKT_REQUIRE_DEVICE(env);
    if (!deviceHasDouble(env)) GTEST_SKIP() << "device has no double precision";
    GenHarness h(Precision::DoubleDouble);
    KernelValues v{};
    std::string source = ddArithmeticKernel(h, &v);
    // Emitters report an unsupported operation through the status, so this stops before an
    // incomplete source is compiled.
    ASSERT_EQ(h.st.status, 0);
    std::string log;
    cl_kernel kernel = buildTestKernel(env, source, "ddArithmetic", &log);
    ASSERT_NE(kernel, nullptr) << log << "\n" << source;

    Inputs in = makeInputs();
    const size_t n = in.a.size();
    DeviceBuffer a(env, in.a.data(), n * sizeof(DD)), b(env, in.b.data(), n * sizeof(DD));
    // The 68 input rows give 680 results of 16 bytes each. The output buffer starts without data,
    // since the kernel writes each slot.
    DeviceBuffer c(env, in.c.data(), n * sizeof(DD)), out(env, nullptr, n * kOutputs * sizeof(DD));
    ASSERT_TRUE(runTestKernel(env, kernel, {&a, &b, &c, &out}, n));
    std::vector<DD> result(n * kOutputs);
    ASSERT_TRUE(out.read(result.data(), result.size() * sizeof(DD)));

    // The expected values use the stored parts, not an ideal 1/3 or 1/10: the constants were
    // already rounded to long double, and that error would exceed the bound.
    const Wide third = wide(DD{v.third->parts[0].realValue, v.third->parts[1].realValue});
    const Wide tenth = wide(DD{v.tenth->parts[0].realValue, v.tenth->parts[1].realValue});
    for (size_t i = 0; i < n; i++) {
        Wide x = wide(in.a[i]), y = wide(in.b[i]), z = wide(in.c[i]);
        struct Expect {
            const char* what;
            Wide value;
            Wide scale;  // the error bound is a multiple of u^2 times this
            double factor;
        };
        // Entries stand in the order of the store() indices. Sums are scaled by the operands'
        // magnitudes, because cancellation can make the result far smaller than its permitted
        // error; negation gets a zero bound and must be exact.
        const Expect expect[kOutputs] = {
            {"add", x + y, absWide(x) + absWide(y), 8},
            {"sub", x - y, absWide(x) + absWide(y), 8},
            {"mul", x * y, absWide(x * y), 8},
            {"fma", x * y + z, absWide(x * y) + absWide(z), 16},
            {"div", x / y, absWide(x / y), 16},
            {"mul in place", x * y, absWide(x * y), 8},
            {"div into the divisor", x / y, absWide(x / y), 16},
            {"mul by a constant", x * third, absWide(x * third), 8},
            {"add a constant", tenth + x, absWide(x) + tenth, 8},
            {"negate", -x, 0, 0},
        };
        for (int k = 0; k < kOutputs; k++) {
            Wide got = wide(result[i * kOutputs + k]);
            Wide error = absWide(got - expect[k].value);
            // A factor of 8 gives 2^-103 times the scale, and 16 gives 2^-102.
            Wide bound = static_cast<Wide>(expect[k].factor * kUnitSquared) * expect[k].scale;
            if (in.exact[i] && k == 0) bound = 0;  // exact cancellation in the sum
            // The 1e-300 in the message avoids dividing by zero when the expected value is 0, as
            // for a - b in the row of equal operands.
            EXPECT_LE(static_cast<double>(error), static_cast<double>(bound))
                << expect[k].what << " row " << i << " a=" << in.a[i].hi << "+" << in.a[i].lo
                << " b=" << in.b[i].hi << "+" << in.b[i].lo << " relative error "
                << static_cast<double>(error / (absWide(expect[k].value) + 1e-300));
        }
    }
}

// Complex products in double-double: the five-statement form built from
// double-double multiply, negate and fma, also into an operand (scratch);
// and the accumulating complex fma of a real product, r = fma(a, b, r).
TEST(DoubleDoubleDevice, ComplexProductMatchesBinary128) {
    SPEKT_REQUIRE_DEVICE(env);
    if (!deviceHasDouble(env)) GTEST_SKIP() << "device has no double precision";
    GenHarness h(Precision::DoubleDouble);
    KernelGenState* st = &h.st;
    appendFormatted(st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n\n");
    emitDoubleDoubleType(st);
    appendFormatted(st, "__kernel void ddComplex(__global const double2* a, __global double2* out) {\n");
    CodeValue* scratch[] = {&st->tempQuad, &st->tempQuad2, &st->tempQuad3};
    const char* names[] = {"tempQuad", "tempQuad2", "tempQuad3"};
    for (int i = 0; i < 3; i++) {
        scratch[i]->type = 133;
        declareVariable(st, scratch[i], names[i]);
    }
    CodeValue* za = h.blank(133);
    CodeValue* zb = h.blank(133);
    CodeValue* zr = h.blank(133);
    CodeValue* loc = h.blank(133);
    declareVariable(st, za, "za");
    declareVariable(st, zb, "zb");
    declareVariable(st, zr, "zr");
    declareVariable(st, loc, "loc_0");
    // An input row is four double-doubles, za then zb. An output row is six: slots 0-1 the product
    // in a third variable, 2-3 the product written into za, 4-5 the accumulating fma.
    appendFormatted(st, "unsigned int i = get_global_id(0);\nza.x = a[4 * i];\nza.y = a[4 * i + 1];\n"
                        "zb.x = a[4 * i + 2];\nzb.y = a[4 * i + 3];\n");
    emitMul(st, zr, za, zb, nullptr);
    appendFormatted(st, "out[6 * i] = zr.x;\nout[6 * i + 1] = zr.y;\n");
    // Accumulating fma with a real product: zr = fma(a.x, a.y, zr) with zr = b.
    emitAssign(st, zr, zb);
    // The real product a.x * a.y is added to both components of zr, hence the expected product +
    // bx and product + by below.
    emitFma(st, zr, &za->parts[0], &za->parts[1], zr);
    appendFormatted(st, "out[6 * i + 4] = zr.x;\nout[6 * i + 5] = zr.y;\n");
    // This comes last because it overwrites za, which the fma still reads. The result shares its
    // name with an operand, so the scratch loc is required.
    emitMul(st, za, za, zb, loc);
    appendFormatted(st, "out[6 * i + 2] = za.x;\nout[6 * i + 3] = za.y;\n}\n");
    ASSERT_EQ(st->status, 0);
    std::string source = h.text();
    std::string log;
    cl_kernel kernel = buildTestKernel(env, source, "ddComplex", &log);
    ASSERT_NE(kernel, nullptr) << log << "\n" << source;

    std::mt19937_64 rng(7);
    const size_t n = 32;
    std::vector<DD> input(4 * n);
    for (DD& d : input) d = randomDD(rng, 8);
    DeviceBuffer in(env, input.data(), input.size() * sizeof(DD)), out(env, nullptr, 6 * n * sizeof(DD));
    ASSERT_TRUE(runTestKernel(env, kernel, {&in, &out}, n));
    std::vector<DD> result(6 * n);
    ASSERT_TRUE(out.read(result.data(), result.size() * sizeof(DD)));
    for (size_t i = 0; i < n; i++) {
        Wide ax = wide(input[4 * i]), ay = wide(input[4 * i + 1]);
        Wide bx = wide(input[4 * i + 2]), by = wide(input[4 * i + 3]);
        Wide rx = ax * bx - ay * by, ry = ax * by + ay * bx;
        // Multiplied out, this covers all four partial products, so the bound stays meaningful
        // when ax * bx and ay * by nearly cancel.
        Wide scale = (absWide(ax) + absWide(ay)) * (absWide(bx) + absWide(by));
        Wide bound = static_cast<Wide>(32 * kUnitSquared) * scale;
        // Copy 0 reads slots 0-1 and copy 1 slots 2-3; both must match the same product. Slots 4-5
        // are checked after the loop.
        for (int copy = 0; copy < 2; copy++) {
            EXPECT_LE(static_cast<double>(absWide(wide(result[6 * i + 2 * copy]) - rx)), static_cast<double>(bound))
                << "x, row " << i << " copy " << copy;
            EXPECT_LE(static_cast<double>(absWide(wide(result[6 * i + 2 * copy + 1]) - ry)), static_cast<double>(bound))
                << "y, row " << i << " copy " << copy;
        }
        Wide product = ax * ay;
        // One bound serves both components, so it includes the magnitudes of bx and by together.
        Wide fmaBound = static_cast<Wide>(16 * kUnitSquared) * (absWide(product) + absWide(bx) + absWide(by));
        EXPECT_LE(static_cast<double>(absWide(wide(result[6 * i + 4]) - (product + bx))), static_cast<double>(fmaBound))
            << "accumulating fma x, row " << i;
        EXPECT_LE(static_cast<double>(absWide(wide(result[6 * i + 5]) - (product + by))), static_cast<double>(fmaBound))
            << "accumulating fma y, row " << i;
    }
}

}  // namespace
