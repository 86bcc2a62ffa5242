// The textual rules of generated kernels: no loops anywhere, the exact kernel
// name and parameter order the dispatch binds, the PushConsts layout, the
// prologue pieces each precision needs, and a clean OpenCL C syntax check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "codegen/gen_core.h"
#include "kernels/kernel_assembly.h"
#include "core/kernel_gen_state.h"
#include "common/ocl_test_env.h"
#include "kernel_fixture.h"
#include "core/rader_prime.h"

using namespace spekt::internal;

namespace {

// True when a loop keyword stands as a word of its own anywhere in the text.
bool hasLoop(const std::string& text) {
    auto isWord = [](char ch) { return isalnum((unsigned char)ch) || ch == '_'; };
    for (const char* keyword : {"for", "while", "do"}) {
        size_t n = strlen(keyword);
        for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
            bool before = at > 0 && isWord(text[at - 1]);
            bool after = at + n < text.size() && isWord(text[at + n]);
            if (!before && !after) return true;
        }
    }
    return false;
}

std::string signatureOf(const std::string& text) {
    size_t start = text.find("__kernel");
    size_t end = text.find(") {\n", start);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return text.substr(start, end + 4 - start);
}

// A grid over the generator's branches: axis, length (stage mixes), precision
// (double-double compute included),
// twiddle source, sequences per group, shared paths, push constants, zero region.
std::vector<KernelCase> configurationGrid() {
    std::vector<KernelCase> grid;
    const int64_t lengths[] = {1, 2, 7, 16, 60, 96, 143, 256, 1000, 2310, 4095, 4096};
    for (int axis = 0; axis < 2; axis++)
        for (int64_t n : lengths)
            for (int variant = 0; variant < 5; variant++) {
                // In double-double 11 and 13 are Rader primes (not generated yet).
                if (variant == 4 && (n % 11 == 0 || n % 13 == 0)) continue;
                KernelCase c;
                c.length = n;
                c.axis = axis;
                c.sequences = 6;
                c.perGroup = variant == 1 ? 3 : 1;
                c.precision = variant == 2 ? 2 : variant == 3 ? 12 : variant == 4 ? 23 : 1;
                c.twiddleTable = variant % 2 || variant == 4;
                c.forceShared = variant == 3;
                c.inverse = variant >= 2;
                c.normalize = variant == 2;
                c.pushOffsets = variant == 1;
                c.wideIndexing = variant == 1 && axis == 1;
                c.workGroupShifts = variant == 2;
                if (variant == 3 && n >= 4) {
                    c.zeroStart = 1;
                    c.zeroEnd = n / 2;
                }
                grid.push_back(c);
            }
    return grid;
}

std::string describe(const KernelCase& c) {
    return "N=" + std::to_string(c.length) + " axis=" + std::to_string(c.axis) +
           " precision=" + std::to_string(c.precision) + " table=" + std::to_string(c.twiddleTable) +
           " perGroup=" + std::to_string(c.perGroup);
}

// Writes the text to a file and runs clang's OpenCL C front end on it.
bool clangAccepts(const std::string& text, const std::string& path, std::string* output) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    fputs(text.c_str(), f);
    fclose(f);
    std::string command = "clang -x cl -cl-std=CL1.2 -Xclang -finclude-default-header "
                          "-Xclang -cl-ext=+cl_khr_fp16,+cl_khr_fp64 -fsyntax-only -Werror " +
                          path + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return false;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) *output += buffer;
    return pclose(p) == 0;
}

bool clangAvailable() { return system("clang --version > /dev/null 2>&1") == 0; }

}  // namespace

TEST(GeneratedKernelText, NoLoopsAndOneKernelNamedSpektMain) {
    size_t largest = 0;
    for (const KernelCase& c : configurationGrid()) {
        GeneratedKernel k = generateKernel(c);
        ASSERT_EQ(k.status, 0) << describe(c);
        EXPECT_FALSE(hasLoop(k.source)) << describe(c);
        EXPECT_NE(k.source.find(" void Spekt_main ("), std::string::npos) << describe(c);
        EXPECT_EQ(k.source.find("__kernel"), k.source.rfind("__kernel")) << describe(c);
        // Every block opened is closed, and the kernel ends with its brace.
        EXPECT_EQ(std::count(k.source.begin(), k.source.end(), '{'),
                  std::count(k.source.begin(), k.source.end(), '}'))
            << describe(c);
        EXPECT_EQ(k.source.substr(k.source.size() - 2), "}\n") << describe(c);
        largest = std::max<size_t>(largest, std::count(k.source.begin(), k.source.end(), '\n'));
    }
    RecordProperty("largestKernelLines", (int)largest);
}

TEST(GeneratedKernelText, ParametersInTheOrderTheDispatchBinds) {
    struct Row {
        int table, push, wide, precision;
        const char* signature;
    };
    const Row rows[] = {
        {0, 0, 0, 1,
         "__kernel __attribute__((reqd_work_group_size(4, 1, 1))) void Spekt_main "
         "(__global float2* inputs, __global float2* outputs) {\n"},
        {1, 0, 0, 2,
         "__kernel __attribute__((reqd_work_group_size(4, 1, 1))) void Spekt_main "
         "(__global double2* inputs, __global double2* outputs, __global double2* twiddleLUT) {\n"},
        {1, 1, 1, 12,
         "__kernel __attribute__((reqd_work_group_size(4, 1, 1))) void Spekt_main "
         "(__global float2* inputs, __global float2* outputs, __global double2* twiddleLUT, "
         "PushConsts consts) {\n"},
    };
    for (const Row& row : rows) {
        KernelCase c;
        c.length = 16;  // 4·4 with four registers: four threads
        c.twiddleTable = row.table;
        c.pushOffsets = row.push;
        c.wideIndexing = row.wide;
        c.precision = row.precision;
        GeneratedKernel k = generateKernel(c);
        ASSERT_EQ(k.status, 0);
        EXPECT_EQ(signatureOf(k.source), row.signature);
    }
}

TEST(GeneratedKernelText, PrologueFollowsThePrecisions) {
    KernelCase plain;
    GeneratedKernel single = generateKernel(plain);
    ASSERT_EQ(single.status, 0);
    EXPECT_EQ(single.source.find("#pragma"), std::string::npos);
    EXPECT_EQ(single.source.find("conv_"), std::string::npos);
    EXPECT_EQ(single.source.find("PushConsts"), std::string::npos);
    EXPECT_EQ(single.source.find("__kernel"), 0u);

    KernelCase half;
    half.precision = 0;
    GeneratedKernel h = generateKernel(half);
    ASSERT_EQ(h.status, 0);
    // Half memory is read and written with vload_half2/vstore_half2 through buffers declared
    // as half: core OpenCL, so neither the extension nor half2 appears.
    EXPECT_EQ(h.source.find("cl_khr_fp16"), std::string::npos);
    EXPECT_EQ(h.source.find(" half2"), std::string::npos);
    EXPECT_NE(h.source.find("__global half* inputs, __global half* outputs"), std::string::npos);
    EXPECT_NE(h.source.find(" = vload_half2(inoutID, inputs);\n"), std::string::npos);
    EXPECT_NE(h.source.find("vstore_half2("), std::string::npos);
    EXPECT_NE(h.source.find(", inoutID, outputs);\n"), std::string::npos);

    KernelCase mixed;
    mixed.precision = 12;
    GeneratedKernel m = generateKernel(mixed);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.source.find("#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n\n"), 0u);
    EXPECT_NE(m.source.find("static __inline__ double2 conv_double2(float2 input)"), std::string::npos);
    EXPECT_NE(m.source.find("static __inline__ float2 conv_float2(double2 input)"), std::string::npos);

    KernelCase quad;
    quad.precision = 23;  // double-double compute, double memory
    quad.twiddleTable = 1;
    GeneratedKernel q = generateKernel(quad);
    ASSERT_EQ(q.status, 0);
    EXPECT_EQ(q.source.find("#pragma OPENCL EXTENSION cl_khr_fp64 : enable\n\n"), 0u);
    EXPECT_NE(q.source.find("struct pf_quad2 {\ndouble2 x;\ndouble2 y;\n};\n"), std::string::npos);
    for (const char* f : {"double2 conv_double_to_pf_quad(double input)", "double conv_pf_quad_to_double(double2 input)",
                          "struct pf_quad2 conv_double2_to_pf_quad2(double2 input)",
                          "double2 conv_pf_quad2_to_double2(struct pf_quad2 input)"})
        EXPECT_NE(q.source.find(std::string("static __inline__ ") + f), std::string::npos) << f;
}

// With wide indexing the members are 64-bit, matching the dispatch's 8-byte
// entries; otherwise 32-bit. Members follow the fixed order and later
// statements read them through the parameter.
TEST(GeneratedKernelText, PushConstantLayout) {
    KernelCase c;
    c.length = 16;
    c.pushOffsets = 1;
    c.workGroupShifts = 1;
    for (int wide = 0; wide < 2; wide++) {
        c.wideIndexing = wide;
        GeneratedKernel k = generateKernel(c);
        ASSERT_EQ(k.status, 0);
        const std::string member = wide ? "ulong" : "unsigned int";
        const std::string block = "\ttypedef struct {\n\t" + member + " workGroupShiftX;\n\t" + member +
                                  " workGroupShiftY;\n\t" + member + " workGroupShiftZ;\n\t" + member +
                                  " inputOffset;\n\t" + member + " outputOffset;\n\t}PushConsts;\n";
        EXPECT_NE(k.source.find(block), std::string::npos) << k.source.substr(0, 400);
        EXPECT_EQ(k.pushConstantBytes, wide ? 40 : 20);
        EXPECT_NE(k.source.find("consts.inputOffset"), std::string::npos);
        EXPECT_NE(k.source.find("consts.workGroupShiftX"), std::string::npos);
    }
}

// The device agrees: a probe kernel built from the generated prologue reports
// sizeof(PushConsts), which must equal the bytes the dispatch writes.
TEST(GeneratedKernelText, PushConstantSizeOnTheDevice) {
    SPEKT_REQUIRE_DEVICE(env);
    for (int wide = 0; wide < 2; wide++)
        for (int shifts = 0; shifts < 2; shifts++) {
            KernelCase c;
            c.pushOffsets = 1;
            c.workGroupShifts = shifts;
            c.wideIndexing = wide;
            GeneratedKernel k = generateKernel(c);
            ASSERT_EQ(k.status, 0);
            std::string probe = k.source.substr(0, k.source.find("__kernel")) +
                                "__kernel void probe(__global uint* out) { out[0] = sizeof(PushConsts); }\n";
            cl_int err = CL_SUCCESS;
            const char* text = probe.c_str();
            cl_program program = clCreateProgramWithSource(env->context, 1, &text, nullptr, &err);
            ASSERT_EQ(clBuildProgram(program, 1, &env->device, nullptr, nullptr, nullptr), CL_SUCCESS) << probe;
            cl_kernel kernel = clCreateKernel(program, "probe", &err);
            cl_mem out = clCreateBuffer(env->context, CL_MEM_WRITE_ONLY, 4, nullptr, &err);
            clSetKernelArg(kernel, 0, sizeof(cl_mem), &out);
            size_t one = 1;
            ASSERT_EQ(clEnqueueNDRangeKernel(env->queue, kernel, 1, nullptr, &one, &one, 0, nullptr, nullptr),
                      CL_SUCCESS);
            cl_uint size = 0;
            clEnqueueReadBuffer(env->queue, out, CL_TRUE, 0, 4, &size, 0, nullptr, nullptr);
            EXPECT_EQ((int64_t)size, k.pushConstantBytes) << "wide " << wide << " shifts " << shifts;
            clReleaseMemObject(out);
            clReleaseKernel(kernel);
            clReleaseProgram(program);
        }
}

// Stages 4, 4, 8 read their twiddles at table offsets 0, 0 and 8 with
// sub-transform lengths 1, 4 and 16; the kernel also runs correctly.
TEST(GeneratedKernelText, StageTableOffsets) {
    KernelCase c;
    c.length = 128;
    c.stages = {4, 4, 8};
    c.twiddleTable = 1;
    GeneratedKernel k = generateKernel(c);
    ASSERT_EQ(k.status, 0);
    size_t first = k.source.find("stageInvocationID = stageInvocationID % 1;\nLUTId = stageInvocationID + 0;");
    size_t second = k.source.find("stageInvocationID = stageInvocationID % 4;\nLUTId = stageInvocationID + 0;");
    size_t third = k.source.find("stageInvocationID = stageInvocationID % 16;\nLUTId = stageInvocationID + 8;");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    if (oclTestEnv() == nullptr)
        GTEST_SKIP() << kNoDeviceSkip << ": the text was checked, the kernel was not run";
    std::vector<std::complex<double>> input = randomInput(k.elements, 3);
    std::string error;
    std::vector<std::complex<double>> output = runKernel(c, k, input, &error);
    ASSERT_FALSE(output.empty()) << error;
    EXPECT_LE(relativeL2(output, referenceTransform(c, input)),
              transformErrorBound(storedPrecision(c), c.length));
}

TEST(GeneratedKernelText, ClangAcceptsEveryKernelOfTheGrid) {
    if (!clangAvailable()) GTEST_SKIP() << "clang not installed";
    std::string path = std::string(testing::TempDir()) + "spekt_kernel_syntax_" + std::to_string(getpid()) + ".cl";
    for (const KernelCase& c : configurationGrid()) {
        KernelCase withHalf = c;
        // Half memory once per length of the contiguous axis.
        int variants = c.axis == 0 && c.precision == 1 && c.perGroup == 1 ? 2 : 1;
        for (int half = 0; half < variants; half++) {
            if (half) withHalf.precision = 0;
            GeneratedKernel k = generateKernel(withHalf);
            ASSERT_EQ(k.status, 0) << describe(withHalf);
            std::string output;
            EXPECT_TRUE(clangAccepts(k.source, path, &output)) << describe(withHalf) << "\n" << output;
        }
    }
    remove(path.c_str());
}

// The twiddle step of a later kernel of a split axis: only strided kernels
// with uploadStride > 1 carry it; a forward pass multiplies after the stages
// with conjugated factors, an inverse pass without reordering before them,
// an inverse pass with reordering after them; the inter-kernel table index
// is ((local id Y + i * groupSize[1]) * uploadStride + inoutID) + offset.
TEST(GeneratedKernelText, TwiddleStepBetweenKernelsOfAnAxis) {
    auto text = [](int axis, int64_t uploadStride, int inverse, int reorder, int table) {
        KernelCase c;
        c.length = 16;
        c.axis = axis;
        c.sequences = 4;
        c.perGroup = 2;
        c.uploadStride = uploadStride;
        c.inverse = inverse;
        c.reorder = reorder;
        c.twiddleTable = table;
        c.fourStepTable = table;
        GeneratedKernel k = generateKernel(c);
        EXPECT_EQ(k.status, 0);
        return k.source;
    };
    EXPECT_EQ(text(0, 3, 0, 0, 0).find("mult.x = native_cos"), std::string::npos);
    EXPECT_EQ(text(1, 1, 0, 0, 0).find("mult"), std::string::npos);
    auto before = [](const std::string& code, const char* first, const char* second) {
        size_t a = code.find(first), b = code.find(second);
        return a != std::string::npos && b != std::string::npos && a < b;
    };
    std::string forward = text(1, 3, 0, 0, 0);
    EXPECT_TRUE(before(forward, "stageInvocationID = get_local_id(1)", "mult.y = native_sin(angle);"));
    EXPECT_NE(forward.find("mult.y = native_sin(angle);\nmult.y = -mult.y;\n"), std::string::npos);
    EXPECT_NE(forward.find("inoutID = shiftX / 4;\ninoutID = inoutID % 3;\n"), std::string::npos);
    std::string inverse = text(1, 3, 1, 0, 0);
    EXPECT_TRUE(before(inverse, "mult.y = native_sin(angle);", "stageInvocationID = get_local_id(1)"));
    EXPECT_EQ(inverse.find("mult.y = -mult.y;"), std::string::npos);
    std::string reordered = text(1, 3, 1, 1, 0);
    EXPECT_TRUE(before(reordered, "stageInvocationID = get_local_id(1)", "mult.y = native_sin(angle);"));
    std::string table = text(1, 3, 0, 0, 1);
    EXPECT_NE(table.find("tempInt = get_local_id(1) + 4;\ntempInt = tempInt * 3;\ntempInt = tempInt + inoutID;\n"
                         "tempInt = tempInt + 1000;\nmult = twiddleLUT[tempInt];\nmult.y = -mult.y;\n"),
              std::string::npos);
}

// The constant tables of a Rader prime: generator powers 1, g, g^2, ... mod p,
// and for direct multiplication the kernel cos / -sin of 2 pi g^(p-1-k) / p.
TEST(GeneratedKernelText, RaderConstantTables) {
    for (int precision : {1, 2}) {
        KernelGenState st{};
        st.codeCapacity = 1 << 16;
        st.tempCapacity = 5000;
        for (int i = 0; i < 3; i++) setIntConstant(&st.groupSize[i], 1);
        PrecisionChoice choice{};
        choice.precisionDouble = precision == 2;
        setupPrecision(&st, choice);
        RaderPrime record{};
        record.prime = 5;
        record.generator = 2;
        record.method = 1;
        st.raderRecords = &record;
        st.raderCount = st.raderPresent = 1;
        st.raderPowMode = 1;
        st.raderKernelsInConstants = 1;
        nameBuiltins(&st);
        allocateCodeBuffer(&st);
        emitRaderConstantTables(&st);
        ASSERT_EQ(st.status, 0);
        std::string text = st.code;
        EXPECT_NE(text.find("__constant unsigned int g_pow_5[5]= {1, 2, 4, 3, 1};\n"), std::string::npos) << text;
        // k = 0..3 take g^4, g^3, g^2, g^1 = 1, 3, 4, 2 (mod 5).
        const int powers[4] = {1, 3, 4, 2};
        std::string real = precision == 2 ? "__constant double r_rader_kernel_5[4]= {" : "__constant float r_rader_kernel_5[4]= {";
        std::string imag = precision == 2 ? "__constant double i_rader_kernel_5[4]= {" : "__constant float i_rader_kernel_5[4]= {";
        char number[64];
        for (int k = 0; k < 4; k++) {
            long double angle = 2 * 3.14159265358979323846264338327950288L * powers[k] / 5;
            double c = (double)cosl(angle), s = (double)-sinl(angle);
            if (precision == 2) {
                snprintf(number, sizeof number, "%.17e ", c);
                real += (k ? ", " : "") + std::string(number);
                snprintf(number, sizeof number, "%.17e ", s);
                imag += (k ? ", " : "") + std::string(number);
            } else {
                snprintf(number, sizeof number, "%.8ef ", (double)(float)c);
                real += (k ? ", " : "") + std::string(number);
                snprintf(number, sizeof number, "%.8ef ", (double)(float)s);
                imag += (k ? ", " : "") + std::string(number);
            }
        }
        EXPECT_NE(text.find(real + "};\n"), std::string::npos) << text << "\nexpected " << real;
        EXPECT_NE(text.find(imag + "};\n"), std::string::npos) << text << "\nexpected " << imag;
        st.raderRecords = nullptr;
        releaseCoreValues(&st);
        releaseCodeBuffer(&st);
    }
}

// Kernels of an axis split over two kernels (text only: the twiddle step
// and the launch of the other kernel are not part of these tests): the
// block placement, the partial last group, the reordered writes.
TEST(GeneratedKernelText, KernelsOfASplitAxis) {
    bool clang = clangAvailable();
    std::string path = std::string(testing::TempDir()) + "spekt_split_axis_" + std::to_string(getpid()) + ".cl";
    struct Row {
        int axis;
        int64_t uploadStride;
        int reorder;
    };
    for (const Row& row : {Row{0, 1, 0}, Row{0, 1, 1}, Row{1, 1, 1}, Row{1, 32, 0}, Row{1, 32, 1}}) {
        KernelCase c;
        c.length = 64;
        c.axis = row.axis;
        c.sequences = 4;
        c.perGroup = 2;
        c.splitAxisLength = 64 * 32;
        c.uploadStride = row.uploadStride;
        c.reorder = row.reorder;
        GeneratedKernel k = generateKernel(c);
        ASSERT_EQ(k.status, 0) << "axis " << row.axis << " stride " << row.uploadStride;
        EXPECT_FALSE(hasLoop(k.source));
        if (row.axis == 0) {
            EXPECT_NE(k.source.find("blockInvocationID = "), std::string::npos);
        }
        std::string output;
        if (clang) {
            EXPECT_TRUE(clangAccepts(k.source, path, &output)) << output;
        }
    }
    remove(path.c_str());
}

// Two register groups whose stage layout needs more registers than a group
// holds: the layout conversion refuses the kernel (status 6) instead of
// indexing past the register array.
TEST(GeneratedKernelText, RegisterGroupsTooSmallForTheStageAreRefused) {
    struct Row {
        int64_t length;
        int axis, precision;
        int64_t sequences, perGroup;
    };
    const Row rows[] = {
        {9, 1, 2, 7, 1},
        {10, 1, 1, 7, 3},
        {12, 1, 12, 6, 2},
        {7, 0, 1, 9, 2},
    };
    for (const Row& row : rows) {
        KernelCase c;
        c.length = row.length;
        c.axis = row.axis;
        c.precision = row.precision;
        c.sequences = row.sequences;
        c.perGroup = row.perGroup;
        c.multiplier = 2;
        EXPECT_EQ(generateKernel(c).status, 6) << describe(c);
    }
}
