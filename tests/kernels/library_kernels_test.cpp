// The kernels the library itself plans and generates (through the planner's
// real per-kernel setup) obey the textual rules: no loops, one kernel named
// Spekt_main whose parameters match the flags the dispatch binds by, balanced
// blocks, and a clean OpenCL C syntax check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/ocl_test_env.h"
#include "core/app_records.h"
#include "spekt/spekt.h"

using namespace spekt::internal;

namespace {

// One transform to plan, copied field by field into a TransformConfig by the test below. Only the
// first dims entries of lengths are read; the rest are filled with 1.
struct System {
    uint64_t dims;
    uint64_t lengths[4];
    uint64_t batch;
    int precisionDouble;
    int64_t twiddleTableMode;
    int offsetsAtDispatch;
    int wideIndexing;
};

// The rows vary dimension count, table mode (-1, 0 and 1) and batch. The 100x7 row is the only
// double one and 8x6x5 the only wide one, so removing either drops that variant from the test.
const System kSystems[] = {
    {1, {64, 1, 1, 1}, 3, 0, 0, 0, 0},     {1, {1000, 1, 1, 1}, 1, 0, -1, 0, 0},
    {2, {16, 12, 1, 1}, 1, 0, 1, 1, 0},    {2, {100, 7, 1, 1}, 2, 1, 0, 0, 0},
    {3, {8, 6, 5, 1}, 1, 0, 1, 1, 1},      {4, {4, 3, 2, 5}, 2, 0, -1, 0, 0},
    {2, {2310, 2, 1, 1}, 1, 0, 1, 0, 0},   {2, {3, 4096, 1, 1}, 1, 0, 0, 0, 0},
};

// Builds the label for failure messages; the third row gives "16x12 batch 1 single table 1 offsets
// at dispatch".
std::string describe(const System& s) {
    std::string text;
    for (uint64_t a = 0; a < s.dims; a++) text += (a ? "x" : "") + std::to_string(s.lengths[a]);
    return text + " batch " + std::to_string(s.batch) + (s.precisionDouble ? " double" : " single") +
           " table " + std::to_string(s.twiddleTableMode) + (s.offsetsAtDispatch ? " offsets at dispatch" : "") +
           (s.wideIndexing ? " wide" : "");
}

// Matches whole words only, on the raw text: a keyword inside a comment of the kernel counts as a
// loop too.
bool hasLoop(const std::string& text) {
    // The cast matters because isalnum is undefined for negative char values.
    auto isWord = [](char ch) { return isalnum((unsigned char)ch) || ch == '_'; };
    for (const char* keyword : {"for", "while", "do"}) {
        size_t n = strlen(keyword);
        // Resuming at at + 1 lets the search go on after a rejected hit, such as the "do" that
        // begins "double2".
        for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1))
            if ((at == 0 || !isWord(text[at - 1])) && (at + n >= text.size() || !isWord(text[at + n]))) return true;
    }
    return false;
}

// The parameter list the dispatch binds for this kernel's flags.
std::string expectedParameters(const KernelGenState& st, const std::string& memory, const std::string& compute) {
    // The order is fixed: inputs, outputs, then the optional table, then the optional constants.
    // The closing ") {\n" is included because the test cuts its text up to and including it.
    std::string p = "(__global " + memory + "* inputs, __global " + memory + "* outputs";
    if (st.useTwiddleLUT) p += ", __global " + compute + "* twiddleLUT";
    if (st.pushConstantCount > 0) p += ", PushConsts consts";
    return p + ") {\n";
}

// True only when clang exits with 0; its messages are appended to output. The process id in the
// file name keeps test processes running at the same time apart, while calls within one process
// reuse the name.
bool clangAccepts(const std::string& text, std::string* output) {
    std::string path = std::string(testing::TempDir()) + "spekt_library_kernel_" + std::to_string(getpid()) + ".cl";
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    fputs(text.c_str(), f);
    // Closing flushes the text to disk before clang opens the file.
    fclose(f);
    // With -Werror a mere warning also fails the kernel. The 2>&1 is needed because popen reads
    // standard output only, while clang reports on standard error.
    std::string command = "clang -x cl -cl-std=CL1.2 -Xclang -finclude-default-header "
                          "-Xclang -cl-ext=+cl_khr_fp64 -fsyntax-only -Werror " + path + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    bool ok = false;
    if (p != nullptr) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) *output += buffer;
        // pclose waits for the command and returns its status, so it comes after the output has
        // been read to its end.
        ok = pclose(p) == 0;
    }
    remove(path.c_str());
    return ok;
}

}  // namespace

TEST(LibraryKernels, EveryPlannedKernelObeysTheTextualRules) {
    SPEKT_REQUIRE_DEVICE(env);
    bool clang = system("clang --version > /dev/null 2>&1") == 0;
    cl_device_id device = env->device;
    cl_context context = env->context;
    size_t largest = 0;
    for (const System& s : kSystems) {
        uint64_t elements = s.batch;
        for (uint64_t a = 0; a < s.dims; a++) elements *= s.lengths[a];
        // A complex element takes two doubles or two floats. For 100x7 with batch 2 that is 1400
        // elements of 16 bytes, 22400 in all.
        uint64_t bytes = elements * (s.precisionDouble ? 16 : 8);
        cl_int err = CL_SUCCESS;
        cl_mem buffer = clCreateBuffer(context, CL_MEM_READ_WRITE, bytes, nullptr, &err);
        ASSERT_EQ(err, CL_SUCCESS);
        TransformConfig c{};
        c.dimensionCount = s.dims;
        for (uint64_t a = 0; a < s.dims; a++) c.axisLength[a] = s.lengths[a];
        c.batchCount = s.batch;
        c.precisionDouble = s.precisionDouble;
        c.twiddleTableMode = s.twiddleTableMode;
        c.offsetsAtDispatch = s.offsetsAtDispatch;
        c.wideIndexing = s.wideIndexing;
        c.printKernelSource = 1;  // keeps each kernel's text
        // The configuration holds addresses of locals, which have to stay alive until the app is
        // destroyed at the end of the iteration.
        c.deviceRef = &device;
        c.contextRef = &context;
        c.buffer = &buffer;
        c.bufferSizes = &bytes;
        TransformApp app{};
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess) << describe(s);
        const std::string memory = s.precisionDouble ? "double2" : "float2";
        for (const DirectionPlan* plan : {app.forwardPlan, app.inversePlan}) {
            ASSERT_NE(plan, nullptr);
            for (uint64_t a = 0; a < s.dims; a++)
                for (uint64_t u = 0; u < plan->uploadCount[a]; u++) {
                    const KernelGenState& st = plan->uploads[a][u].state;
                    // Must stop the test here, since building a std::string from a null pointer is
                    // undefined.
                    ASSERT_NE(st.code, nullptr) << describe(s);
                    const std::string code = st.code;
                    std::string where = describe(s) + " axis " + std::to_string(a);
                    largest = std::max<size_t>(largest, std::count(code.begin(), code.end(), '\n'));
                    EXPECT_FALSE(hasLoop(code)) << where;
                    EXPECT_EQ(std::count(code.begin(), code.end(), '{'), std::count(code.begin(), code.end(), '}'))
                        << where;
                    size_t name = code.find(" void Spekt_main (");
                    ASSERT_NE(name, std::string::npos) << where;
                    // Equal first and last positions mean the word does not occur twice.
                    EXPECT_EQ(code.find("__kernel"), code.rfind("__kernel")) << where;
                    size_t open = code.find('(', name);
                    // Cuts from the opening parenthesis through the newline after the brace; the 4
                    // is the length of ") {\n". With the parenthesis at 100 and that ending at
                    // 160, 64 characters are compared.
                    EXPECT_EQ(code.substr(open, code.find(") {\n", open) + 4 - open),
                              expectedParameters(st, memory, memory))
                        << where;
                    std::string output;
                    if (clang) {
                        EXPECT_TRUE(clangAccepts(code, &output)) << where << "\n" << output;
                    }
                }
        }
        // The app goes first, as its configuration was given the buffer.
        destroyTransformApp(&app);
        clReleaseMemObject(buffer);
    }
    RecordProperty("largestKernelLines", (int)largest);
    printf("largest kernel of the systems: %zu lines\n", largest);
    // Any failure above still fails the test; the skip only reports the check that did not run.
    if (!clang) GTEST_SKIP() << "clang not installed: the kernels' rules were checked, their syntax was not";
}
