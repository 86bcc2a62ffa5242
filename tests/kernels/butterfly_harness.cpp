/*
 * Builds OpenCL source that runs one radix butterfly per block, runs it on the device, and
 * compares every output with a direct DFT in long double. Generation fills a ButterflyKernel with
 * the source text, the packed twiddle table and the angles; the run step uploads these with the
 * inputs and converts the results back to long double. Block m owns values m * radix to m * radix
 * + radix - 1 in both inputs and outputs, and its index also selects its angle and table offset.
 * The reference takes its angle from the same ButterflyKernel, so both sides must be given the
 * same block list in the same order.
 */
#include "butterfly_harness.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <cctype>

#include "common/ocl_test_env.h"
#include "codegen/emitters.h"
#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"
#include "kernels/radix_butterfly.h"
#include "tables/twiddle_layout.h"

using namespace spekt::internal;

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

// Plain codes serve to look up type names; generateButterflyKernel adds 100 to them for the values
// it declares. Precision 1 gives 12 here and 112 there.
int32_t realCode(int precision) { return precision * 10 + 2; }
int32_t complexCode(int precision) { return precision * 10 + 3; }
// Maps precision 1, 2, 3 to levels 0, 1, 3; level 2 is skipped. The same level must size the table
// and pack it.
int precisionLevel(int precision) { return precision == 3 ? 3 : precision == 2 ? 1 : 0; }

void declare(KernelGenState* st, CodeValue* v, int32_t type, const char* name) {
    v->type = type;
    declareVariable(st, v, name);
    zeroInitialize(st, v);
}

// Unlike declare, this neither declares nor zeroes a variable. It only gives a code value the name
// of something the kernel already has, such as loc_0 or its member loc_0.x.
void alias(KernelGenState* st, CodeValue* v, int32_t type, const char* name) {
    v->type = type;
    allocateValue(st, v);
    setValueName(st, v, name);
}

// Twiddle entries (as cos, sin pairs) of one stage of radix R after
// sub-transforms of length S: the region the kernel's table holds for it.
std::vector<double> stageRegion(int64_t radix, int64_t subLength) {
    // A made-up plan of two stages: the first stands for the finished sub-transforms of length S,
    // so the second gets the twiddles of a radix R stage that follows them.
    KernelGenState tableState{};
    tableState.stageCount = 2;
    tableState.stageRadix[0] = subLength;
    tableState.stageRadix[1] = radix;
    TwiddleOffsets offsets;
    // The first call passes no output and only yields entryCount; the second, with the same state,
    // fills the array, which needs two doubles per entry.
    computeTwiddleTable(&tableState, &offsets, nullptr);
    std::vector<double> values(2 * offsets.entryCount);
    computeTwiddleTable(&tableState, &offsets, values.data());
    return values;
}

// Returns a copy, so the text outlives the release of the code buffer.
std::string codeSince(const KernelGenState& st, int64_t start) {
    return std::string(st.code + start, st.code + st.codeLength);
}

}  // namespace

// Lays out the twiddle regions first, because the size of sdata and each block's offset must be
// known before text is written. It then declares the variables once and emits load, butterfly and
// store lines block by block. Everything the caller needs is copied into the result before the
// generator state is released.
ButterflyKernel generateButterflyKernel(int64_t radix, int precision,
                                        const std::vector<ButterflyBlock>& blocks) {
    ButterflyKernel out;
    KernelGenState st{};
    st.codeCapacity = 1 << 22;
    st.tempCapacity = 5000;
    for (int i = 0; i < 3; i++) setIntConstant(&st.groupSize[i], 1);
    PrecisionChoice choice{};
    choice.precisionDouble = precision == 2;
    choice.precisionDoubleDouble = precision == 3;
    setupPrecision(&st, choice);
    allocateCodeBuffer(&st);
    nameBuiltins(&st);

    const int32_t real = realCode(precision) + 100;
    const int32_t cplx = complexCode(precision) + 100;
    const int32_t index = st.uintType + 100;
    const char* realName = lookupTypeName(&st, realCode(precision))->name;
    const char* cplxName = lookupTypeName(&st, complexCode(precision))->name;
    // Table regions of the blocks that read twiddles from the table.
    std::vector<double> values;
    std::vector<int64_t> regionEntries;
    // Starts at 1 so that sdata has a valid length even when no block uses the shared table.
    int64_t sharedEntries = 1;
    for (const ButterflyBlock& b : blocks) {
        // The offset counts entries, not doubles, and is taken before this block's region is
        // appended: with 40 doubles already stored it is 20. Blocks without a region still push an
        // offset, which keeps the vector indexed by block.
        out.lutOffset.push_back(static_cast<int64_t>(values.size() / 2));
        std::vector<double> region;
        if (b.source != TwiddleSource::Computed && b.subLength > 1) region = stageRegion(radix, b.subLength);
        values.insert(values.end(), region.begin(), region.end());
        regionEntries.push_back(static_cast<int64_t>(region.size() / 2));
        // Shared blocks reuse sdata from index 0 one after another, so the largest region sets its
        // length, not the sum.
        if (b.source == TwiddleSource::SharedTable)
            sharedEntries = std::max<int64_t>(sharedEntries, regionEntries.back());
    }
    const int level = precisionLevel(precision);
    out.table.resize(values.size() / 2 * twiddleEntryBytes(level));
    packTwiddleEntries(values.data(), static_cast<int64_t>(values.size() / 2), level, out.table.data());
    const int64_t entries = sharedEntries;

    if (precision >= 2) appendFormatted(&st, "#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n");
    if (precision == 3) appendFormatted(&st, "typedef struct pf_quad2 {\ndouble2 x;\ndouble2 y;\n};\n");
    appendFormatted(&st,
                    "__kernel void butterflyTest(__global %s* inputs, __global %s* outputs, "
                    "__global %s* twiddleLUT, __global %s* angles) {\n",
                    cplxName, cplxName, cplxName, realName);
    appendFormatted(&st, "__local %s sdata[%lld];\n", cplxName, static_cast<long long>(entries));

    // tempCount and locCount must keep matching their arrays, since the release calls at the end
    // take both.
    st.tempCount = radix;
    st.temp = static_cast<CodeValue*>(calloc(radix, sizeof(CodeValue)));
    char name[32];
    for (int64_t j = 0; j < radix; j++) {
        snprintf(name, sizeof name, "temp_%lld", static_cast<long long>(j));
        declare(&st, &st.temp[j], cplx, name);
    }
    declare(&st, &st.w, cplx, "w");
    // These extra temporaries are declared for double-double only.
    if (precision == 3) {
        declare(&st, &st.tempQuad, cplx, "tempQuad");
        declare(&st, &st.tempQuad2, cplx, "tempQuad2");
        declare(&st, &st.tempQuad3, cplx, "tempQuad3");
    }
    st.locCount = 13;
    st.loc = static_cast<CodeValue*>(calloc(st.locCount, sizeof(CodeValue)));
    for (int64_t k = 0; k < st.locCount; k++) {
        snprintf(name, sizeof name, "loc_%lld", static_cast<long long>(k));
        declare(&st, &st.loc[k], cplx, name);
    }
    alias(&st, &st.loc_0, cplx, "loc_0");
    alias(&st, &st.loc_0x, real, "loc_0.x");
    declare(&st, &st.iw, cplx, "iw");
    declare(&st, &st.angle, real, "angle");
    declare(&st, &st.LUTId, index, "LUTId");
    declare(&st, &st.stageInvocationID, index, "stageInvocationID");
    declare(&st, &st.sdataID, index, "sdataID");
    declare(&st, &st.inoutID, index, "inoutID");

    for (size_t m = 0; m < blocks.size(); m++) {
        const ButterflyBlock& b = blocks[m];
        // The sign gives the direction. For a forward block with subLength 5 and invocation 3, the
        // base angle is -pi/5 and the angle -3pi/5, about -1.885.
        const double baseAngle = (b.inverse ? 1.0 : -1.0) * static_cast<double>(kPi) / b.subLength;
        const double angle = b.invocation * baseAngle;
        // The kernel holds the angle in its own precision; so does the reference.
        out.angles.push_back(precision == 1 ? static_cast<double>(static_cast<float>(angle)) : angle);
        // The copy is repeated for each shared block because an earlier one may have left its own
        // region in sdata. The barrier after the copy orders these local writes before the
        // butterfly's reads.
        if (b.source == TwiddleSource::SharedTable) {
            // The stage copies its blocks to sdata from index 0.
            appendFormatted(&st, "barrier(CLK_LOCAL_MEM_FENCE);\n");
            for (int64_t e = 0; e < regionEntries[m]; e++)
                appendFormatted(&st, "sdata[%lld] = twiddleLUT[%lld];\n", static_cast<long long>(e),
                                static_cast<long long>(out.lutOffset[m] + e));
            appendFormatted(&st, "barrier(CLK_LOCAL_MEM_FENCE);\n");
        }
        // The angle is read from a buffer rather than printed as a literal, so the kernel gets
        // exactly the value kept in out.angles. With offset 20 and invocation 3, LUTId is 23.
        appendFormatted(&st, "stageInvocationID = %lld;\nLUTId = %lld;\nangle = angles[%zu];\n",
                        static_cast<long long>(b.invocation),
                        static_cast<long long>(b.invocation + out.lutOffset[m]), m);
        for (int64_t j = 0; j < radix; j++)
            appendFormatted(&st, "%s = inputs[%lld];\n", st.temp[j].name,
                            static_cast<long long>(m * radix + j));
        // The emitter works from this state, so both flags must be set anew for each block before
        // the call. A shared block sets both.
        st.useTwiddleLUT = b.source != TwiddleSource::Computed;
        st.sharedLUT = b.source == TwiddleSource::SharedTable;
        // Marked after the load lines and cut before the store lines, so the saved text is the
        // butterfly alone and the loop check sees no harness text.
        const int64_t start = st.codeLength;
        emitRadixButterfly(&st, radix, b.subLength, out.lutOffset[m], baseAngle, st.temp);
        out.butterflies.push_back(codeSince(st, start));
        // The names are read after the emitter has run, so output k comes from whichever variable
        // st.temp[k] names by then.
        for (int64_t k = 0; k < radix; k++)
            appendFormatted(&st, "outputs[%lld] = %s;\n", static_cast<long long>(m * radix + k),
                            st.temp[k].name);
    }
    appendFormatted(&st, "}\n");
    // Status and source must be taken before the releases below.
    out.status = st.status;
    if (st.code != nullptr) out.source = st.code;
    releaseValueArray(&st.temp, st.tempCount);
    releaseValueArray(&st.loc, st.locCount);
    releaseCoreValues(&st);
    releaseCodeBuffer(&st);
    return out;
}

namespace {

// Interleaves real and imaginary parts as Real, the layout of an OpenCL float2 or double2.
template <class Real>
std::vector<unsigned char> packComplex(const std::vector<std::complex<long double>>& v) {
    std::vector<unsigned char> bytes(v.size() * 2 * sizeof(Real));
    Real* p = reinterpret_cast<Real*>(bytes.data());
    for (size_t i = 0; i < v.size(); i++) {
        p[2 * i] = static_cast<Real>(v[i].real());
        p[2 * i + 1] = static_cast<Real>(v[i].imag());
    }
    return bytes;
}

// The inverse of packComplex; the count follows from the byte size, so 64 bytes of float give 8
// values.
template <class Real>
std::vector<std::complex<long double>> unpackComplex(const std::vector<unsigned char>& bytes) {
    const Real* p = reinterpret_cast<const Real*>(bytes.data());
    std::vector<std::complex<long double>> v(bytes.size() / (2 * sizeof(Real)));
    for (size_t i = 0; i < v.size(); i++) v[i] = {p[2 * i], p[2 * i + 1]};
    return v;
}

// Double-double complex values: (re hi, re lo, im hi, im lo).
std::vector<unsigned char> packQuad(const std::vector<std::complex<long double>>& v) {
    std::vector<unsigned char> bytes(v.size() * 4 * sizeof(double));
    double* p = reinterpret_cast<double*>(bytes.data());
    for (size_t i = 0; i < v.size(); i++) {
        const long double parts[2] = {v[i].real(), v[i].imag()};
        for (int c = 0; c < 2; c++) {
            // The high part is the nearest double and the low part what that rounding lost. With a
            // 64-bit long double mantissa, 1 + 2^-60 splits into 1 and 2^-60; where long double is
            // no wider than double, the low part is 0.
            const double hi = static_cast<double>(parts[c]);
            p[4 * i + 2 * c] = hi;
            p[4 * i + 2 * c + 1] = static_cast<double>(parts[c] - hi);
        }
    }
    return bytes;
}

// The high part is widened before the sum, as adding two doubles would round the low part away
// again.
std::vector<std::complex<long double>> unpackQuad(const std::vector<unsigned char>& bytes) {
    const double* p = reinterpret_cast<const double*>(bytes.data());
    std::vector<std::complex<long double>> v(bytes.size() / (4 * sizeof(double)));
    for (size_t i = 0; i < v.size(); i++)
        v[i] = {static_cast<long double>(p[4 * i]) + p[4 * i + 1],
                static_cast<long double>(p[4 * i + 2]) + p[4 * i + 3]};
    return v;
}

template <class Real>
std::vector<unsigned char> packReal(const std::vector<double>& v) {
    std::vector<unsigned char> bytes(v.size() * sizeof(Real));
    Real* p = reinterpret_cast<Real*>(bytes.data());
    for (size_t i = 0; i < v.size(); i++) p[i] = static_cast<Real>(v[i]);
    return bytes;
}

// Releases whatever was created on every return path, skipping null handles. It owns its handles,
// so a copy would release them twice.
struct DeviceObjects {
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem buffers[4] = {nullptr, nullptr, nullptr, nullptr};
    ~DeviceObjects() {
        for (cl_mem b : buffers)
            if (b) clReleaseMemObject(b);
        if (kernel) clReleaseKernel(kernel);
        if (program) clReleaseProgram(program);
    }
};

}  // namespace

std::vector<std::complex<long double>> runButterflyKernel(
    cl_context context, cl_device_id device, cl_command_queue queue, const ButterflyKernel& kernel,
    int64_t radix, int precision, size_t blockCount,
    const std::vector<std::complex<long double>>& inputs, std::string* error) {
    DeviceObjects d;
    cl_int err = CL_SUCCESS;
    const char* text = kernel.source.c_str();
    d.program = clCreateProgramWithSource(context, 1, &text, nullptr, &err);
    if (err != CL_SUCCESS) {
        *error = "clCreateProgramWithSource failed";
        return {};
    }
    if (clBuildProgram(d.program, 1, &device, "-cl-std=CL1.2", nullptr, nullptr) != CL_SUCCESS) {
        // The first query gets the log's length, the second its text.
        size_t size = 0;
        clGetProgramBuildInfo(d.program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
        std::string log(size, '\0');
        clGetProgramBuildInfo(d.program, device, CL_PROGRAM_BUILD_LOG, size, &log[0], nullptr);
        *error = "build failed:\n" + log;
        return {};
    }
    d.kernel = clCreateKernel(d.program, "butterflyTest", &err);
    const bool single = precision == 1;
    const bool quad = precision == 3;
    std::vector<unsigned char> in = single ? packComplex<float>(inputs)
                                    : quad ? packQuad(inputs)
                                           : packComplex<double>(inputs);
    std::vector<unsigned char> angles = single ? packReal<float>(kernel.angles) : packReal<double>(kernel.angles);
    std::vector<unsigned char> table = kernel.table;
    // The table is empty when no block reads it, but OpenCL rejects a buffer of size zero.
    if (table.empty()) table.resize(32);
    std::vector<unsigned char> out(in.size());
    // A complex value takes 8 bytes in float, 16 in double and 32 in double-double; 8 blocks of
    // radix 8 in float need 512 bytes.
    const size_t outBytes = blockCount * radix * (single ? 2 * sizeof(float) : quad ? 4 * sizeof(double) : 2 * sizeof(double));
    out.resize(outBytes);
    d.buffers[0] = clCreateBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, in.size(), in.data(), &err);
    d.buffers[1] = clCreateBuffer(context, CL_MEM_WRITE_ONLY, out.size(), nullptr, &err);
    d.buffers[2] = clCreateBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, table.size(), table.data(), &err);
    d.buffers[3] = clCreateBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, angles.size(), angles.data(), &err);
    // The buffer order must match the kernel's parameters: inputs, outputs, twiddleLUT, angles.
    for (cl_uint a = 0; a < 4; a++) clSetKernelArg(d.kernel, a, sizeof(cl_mem), &d.buffers[a]);
    size_t one = 1;
    err = clEnqueueNDRangeKernel(queue, d.kernel, 1, nullptr, &one, &one, 0, nullptr, nullptr);
    // The read blocks, so out is filled before it is unpacked.
    if (err == CL_SUCCESS)
        err = clEnqueueReadBuffer(queue, d.buffers[1], CL_TRUE, 0, out.size(), out.data(), 0, nullptr, nullptr);
    if (err != CL_SUCCESS) {
        *error = "launch or read failed: " + std::to_string(err);
        return {};
    }
    if (quad) return unpackQuad(out);
    return single ? unpackComplex<float>(out) : unpackComplex<double>(out);
}

std::vector<std::complex<long double>> referenceButterfly(const std::vector<std::complex<long double>>& x,
                                                          long double angle, int inverse) {
    const size_t R = x.size();
    const long double sign = inverse ? 1.0L : -1.0L;
    std::vector<std::complex<long double>> y(R);
    for (size_t k = 0; k < R; k++) {
        std::complex<long double> sum = 0;
        for (size_t j = 0; j < R; j++) {
            // Reducing j * k modulo R leaves the root of unity unchanged but keeps the phase
            // small, which limits rounding: for R = 8, j = 5, k = 7, 35 becomes 3, or 3/8 of a
            // turn. No 1/R factor is applied for the inverse.
            const long double phase = angle * 2.0L * j / R + sign * 2.0L * kPi * ((j * k) % R) / R;
            sum += x[j] * std::complex<long double>(cosl(phase), sinl(phase));
        }
        y[k] = sum;
    }
    return y;
}

// Computed blocks use the angle the kernel was given, already rounded to float in single
// precision, so that rounding is not counted as butterfly error. Table blocks use the exact angle
// in long double, so errors in the table entries do count.
long double blockAngle(const ButterflyKernel& kernel, const ButterflyBlock& block, size_t index) {
    if (block.subLength == 1) return 0.0L;
    if (block.source == TwiddleSource::Computed) return kernel.angles[index];
    return (block.inverse ? 1.0L : -1.0L) * kPi * block.invocation / block.subLength;
}

bool containsLoop(const std::string& text) {
    // Whole identifiers only: "for" inside "format" is no loop.
    std::string word;
    // Runs one step past the end with a blank in place of a character, so a keyword that ends the
    // text is still checked.
    for (size_t i = 0; i <= text.size(); i++) {
        const char c = i < text.size() ? text[i] : ' ';
        // The cast matters because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        if (word == "for" || word == "while" || word == "do" || word == "goto") return true;
        word.clear();
    }
    return false;
}

std::vector<std::complex<long double>> butterflyInputs(size_t count, uint64_t state) {
    std::vector<std::complex<long double>> v(count);
    uint64_t x = state;
    // A zero state would stay zero and make every value -1. The top 53 bits divided by 2^53 lie in
    // [0, 1), then are stretched to [-1, 1).
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<long double>(x >> 11) / 9007199254740992.0L * 2.0L - 1.0L;
    };
    // Braces evaluate left to right, so the real part always takes the earlier draw and the
    // sequence does not depend on the compiler.
    for (auto& c : v) c = {next(), next()};
    return v;
}

StoredPrecision butterflyStoredPrecision(int precision) {
    return precision == 1 ? StoredPrecision::Single : StoredPrecision::Double;
}

// A 32-bit seed cannot clear the constant's upper half, so the state is never zero, and different
// seeds give different states.
std::vector<std::complex<long double>> butterflyTestInputs(size_t count, unsigned seed) {
    return butterflyInputs(count, 0x9E3779B97F4A7C15ull ^ seed);
}

namespace {

// Every direction and twiddle source a stage can hand a butterfly.
const std::vector<ButterflyBlock> kAllBlocks = {
    {0, 1, TwiddleSource::Computed},
    {1, 1, TwiddleSource::Computed},
    {0, kHarnessSubLength, TwiddleSource::Computed},
    {1, kHarnessSubLength, TwiddleSource::Computed},
    {0, kHarnessSubLength, TwiddleSource::Table},
    {1, kHarnessSubLength, TwiddleSource::Table},
    {0, kHarnessSubLength, TwiddleSource::SharedTable},
    {1, kHarnessSubLength, TwiddleSource::SharedTable},
};

const char* sourceName(TwiddleSource s) {
    return s == TwiddleSource::Computed ? "computed" : s == TwiddleSource::Table ? "table" : "shared table";
}

}  // namespace

void expectButterflyMatchesDirectDft(int64_t radix, int precision) {
    const OclTestEnv* env = oclTestEnv();
    ButterflyKernel kernel = generateButterflyKernel(radix, precision, kAllBlocks);
    // A fatal assertion returns here, so text from a failed generation is never built.
    ASSERT_EQ(kernel.status, 0) << kernel.source;
    for (const std::string& text : kernel.butterflies) EXPECT_FALSE(containsLoop(text)) << text;
    // Precision stays below 7, so each pair of radix and precision gets its own seed: radix 8 in
    // float gives 57.
    std::vector<std::complex<long double>> inputs = butterflyTestInputs(kAllBlocks.size() * radix, 7u * radix + precision);
    std::string error;
    std::vector<std::complex<long double>> outputs = runButterflyKernel(
        env->context, env->device, env->queue, kernel, radix, precision, kAllBlocks.size(), inputs, &error);
    // An empty result is how the run reports failure, and it must stop the test before the slices
    // below index into it.
    ASSERT_FALSE(outputs.empty()) << error << "\n" << kernel.source;
    for (size_t m = 0; m < kAllBlocks.size(); m++) {
        const ButterflyBlock& b = kAllBlocks[m];
        std::vector<std::complex<long double>> x(inputs.begin() + m * radix, inputs.begin() + (m + 1) * radix);
        std::vector<std::complex<long double>> y(outputs.begin() + m * radix, outputs.begin() + (m + 1) * radix);
        const double e = relativeL2(y, referenceButterfly(x, blockAngle(kernel, b, m), b.inverse));
        EXPECT_LE(e, transformErrorBound(butterflyStoredPrecision(precision), radix))
            << "radix " << radix << (b.inverse ? " inverse" : " forward") << " subLength " << b.subLength
            << " " << sourceName(b.source) << (precision == 1 ? " float" : " double");
    }
}

// Any precision other than 1 is named double, so a suite that mixed 2 and 3 would produce
// duplicate names.
std::string butterflyParamName(const ::testing::TestParamInfo<std::tuple<int64_t, int>>& info) {
    return "radix" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) == 1 ? "_float" : "_double");
}
