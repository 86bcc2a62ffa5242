// Text of the real-transform kernels as the library builds them: ordered fragments of the extra
// kernel, the global fence before the in-place write, and, for the complex-to-real packing, that
// every mirrored load "sdataID = C - t" runs only for threads t <= C.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/ocl_test_env.h"
#include "common/text_fragments.h"
#include "core/app_records.h"
#include "device_app_fixture.h"
#include "device_harness.h"

namespace {

class RealKernelText : public DeviceAppTest {
protected:
    // Builds a 1-D real application in double precision that keeps its kernel texts.
    void create(uint64_t N, uint64_t batch, uint64_t localMemory, bool inverseOnly = false) {
        DeviceSystem s{1, {N}, batch, Storage::Double};
        ASSERT_TRUE(buffer.create(context, batch * (N / 2 + 1) * 16, s.storage));
        TransformConfig c = baseConfig(s, &device, &context, &buffer);
        c.realToComplex = 1;
        c.localMemorySize = localMemory;
        c.printKernelSource = 1;
        c.inverseOnly = inverseOnly;
        ASSERT_EQ(createTransformApp(&app, c), kResultSuccess);
    }
    DeviceBuffer buffer;
};

TEST_F(RealKernelText, ExtraKernelForwardAndInverse) {
    create(8, 3, 64);
    ASSERT_TRUE(app.forwardPlan->extraRealKernel);
    // N = 8: two threads per sequence; thread 0 also takes X[N/4], conjugated.
    expectInOrder(app.forwardPlan->extraUpload.state.code,
                  {"void Spekt_main_R2C (__global double2* inputs, __global double2* outputs", "inoutID_x = shiftX % 2;",
                   "if (shiftX < 2) {", "w = inputs[tempInt2];", "if (inoutID_x == 0) {", "w.y = -w.y;",
                   "outputs[tempInt2] = w;", "}else{", "* 5.00000000000000000e-01;", "w.y = -w.y;",
                   "outputs[inoutID] = temp_0;", "outputs[tempInt] = temp_1;"});
    // The inverse doubles the quarter element and halves nothing.
    const std::string inverse = app.inversePlan->extraUpload.state.code;
    expectInOrder(inverse, {"void Spekt_main_R2C (", "w.y = -w.y;", "w.x = w.x * 2.00000000000000000e+00;",
                            "outputs[tempInt2] = w;", "}else{", "outputs[tempInt] = temp_1;"});
    EXPECT_EQ(inverse.find("5.00000000000000000e-01"), std::string::npos);
}

TEST_F(RealKernelText, GlobalFenceBeforeTheInPlaceWrite) {
    create(24, 2, 0);
    for (const DirectionPlan* plan : {app.forwardPlan, app.inversePlan}) {
        std::string code = plan->uploads[0][0].state.code;
        size_t fence = code.find("barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);");
        ASSERT_NE(fence, std::string::npos);
        EXPECT_GT(code.find("outputs["), fence) << code;
    }
}

// The largest thread index t that reaches each mirrored load "sdataID = C - get_local_id(d);"
// of a kernel: the smallest bound of the enclosing "if (get_local_id(d) < g) {" blocks, else the
// group size along d. Returns (C, largest t) pairs.
std::vector<std::pair<int64_t, int64_t>> mirroredLoads(const std::string& code) {
    std::smatch m;
    int64_t group[2] = {0, 0};
    if (std::regex_search(code, m, std::regex(R"(reqd_work_group_size\((\d+), (\d+), )"))) {
        group[0] = std::stoll(m[1]);
        group[1] = std::stoll(m[2]);
    }
    const std::regex guard(R"(^if \(get_local_id\((\d)\) < (\d+)\) \{$)");
    const std::regex mirror(R"(^sdataID = (\d+) - get_local_id\((\d)\);$)");
    std::vector<std::pair<int, int64_t>> open;  // per open block: dimension bounded (-1 none), bound
    std::vector<std::pair<int64_t, int64_t>> loads;
    std::istringstream lines(code);
    std::string line;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, guard)) {
            open.push_back({std::stoi(m[1]), std::stoll(m[2])});
        } else if (line == "}else{") {
            if (!open.empty()) open.back().first = -1;  // the else side bounds t from below only
        } else if (line.size() > 1 && line.back() == '{') {
            open.push_back({-1, 0});
        } else if (line == "}") {
            if (!open.empty()) open.pop_back();
        } else if (std::regex_match(line, m, mirror)) {
            int d = std::stoi(m[2]);
            int64_t largest = group[d] - 1;
            for (const auto& block : open)
                if (block.first == d) largest = std::min(largest, block.second - 1);
            loads.push_back({std::stoll(m[1]), largest});
        }
    }
    return loads;
}

// The loads of the mirrored element C - t stay inside the row: the last pass of M = 21, 22 and 33
// runs past M, and its threads beyond M - 1 must not load (their index would be negative).
TEST_F(RealKernelText, MirroredLoadsOfThePackingStayInTheRow) {
    for (uint64_t M : {21, 22, 33}) {
        for (uint64_t batch : {1, 4}) {
            create(M, batch, 0, true);
            std::vector<std::pair<int64_t, int64_t>> loads = mirroredLoads(app.inversePlan->uploads[0][0].state.code);
            EXPECT_FALSE(loads.empty()) << "M " << M;
            for (const auto& load : loads) EXPECT_GE(load.first, load.second) << "M " << M << " batch " << batch;
            destroyTransformApp(&app);
        }
    }
}

}  // namespace
