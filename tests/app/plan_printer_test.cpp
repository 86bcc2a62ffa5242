// The debugging entry point: what it prints for a configuration.
#include <gtest/gtest.h>

#include <CL/cl.h>

#include <cstdio>
#include <string>

#include "app/plan_printer.h"
#include "common/fake_device.h"

using namespace spekt::internal;

namespace {

std::string explained(const TransformConfig& c, const DeviceFacts& f, ResultCode* result) {
    FILE* out = tmpfile();
    *result = explainPlan(c, &f, out);
    std::string text;
    rewind(out);
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), out) != nullptr) text += buffer;
    fclose(out);
    return text;
}

std::string explained(const TransformConfig& c, const DeviceRow& device, ResultCode* result) {
    return explained(c, fakeFacts(device), result);
}

TEST(PlanPrinter, ExplainsBothPlansWithoutADevice) {
    ResultCode r = 1;
    std::string text = explained(config1d(47), vendorRow("other"), &r);
    EXPECT_EQ(r, 0u);
    EXPECT_NE(text.find("inverse plan\n"), std::string::npos) << text;
    EXPECT_NE(text.find("forward plan\n"), std::string::npos) << text;
    EXPECT_NE(text.find("axis 0: length 47 transformed 125 sizes 125x1x1x1 bluestein uploads 1: 125\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("stages 5 5 5 | registers 5..5 multiplier 1"), std::string::npos) << text;
    EXPECT_NE(text.find("type 0 group"), std::string::npos) << text;
}

TEST(PlanPrinter, RaderRecordsAndFailures) {
    ResultCode r = 1;
    std::string rader = explained(config1d(23), vendorRow("other"), &r);
    EXPECT_EQ(r, 0u);
    EXPECT_NE(rader.find("stages 23(rader g=5)"), std::string::npos) << rader;
    EXPECT_NE(rader.find("rader 23 via-fft g=5 inner 22 x1 stages 11 2 registers 11..12"), std::string::npos) << rader;
    TransformConfig tooShort = config1d(47);
    tooShort.forcedPaddedLength = 64;
    std::string failed = explained(tooShort, vendorRow("other"), &r);
    EXPECT_EQ(r, kResultPaddedLengthTooShort);
    EXPECT_NE(failed.find("planning stopped: 2017"), std::string::npos) << failed;
    TransformConfig forwardOnly = config1d(64);
    forwardOnly.forwardOnly = 1;
    std::string one = explained(forwardOnly, vendorRow("other"), &r);
    EXPECT_EQ(one.find("inverse plan"), std::string::npos);
    EXPECT_NE(one.find("forward plan"), std::string::npos);
}

// The explainer refuses what creation refuses before it compiles: here a CPU device's
// Bluestein lengths whose padded length is a power of two, which kept the whole local memory as
// budget under the private bound, so creation stopped with 9 at the work-group check or, with
// the axis split, at its tables' transform split otherwise. Each row takes the first and last
// such length of each padded length that a sweep over 2..70000 found.
struct RefusedOnCpu {
    uint64_t localMemory;
    bool precisionDouble;
    uint64_t lengths[8];
};

const RefusedOnCpu kRefusedOnCpu[] = {
    {1 << 20, true, {6126, 6841, 7727, 8189, 12252, 16379, 24501, 32765}},
    {1 << 20, false, {12252, 16379, 24501, 32764, 49001, 65531}},
    {1 << 19, true, {6126, 8189, 12252, 16379}},
};

TEST(PlanPrinter, CpuBluesteinPowerOfTwoPaddingPlansWithItsTables) {
    for (const RefusedOnCpu& row : kRefusedOnCpu) {
        DeviceFacts f = fakeFacts(DeviceRow{"cpu", kVendorIdIntel, row.localMemory, 4096});
        f.deviceType = CL_DEVICE_TYPE_CPU;
        for (uint64_t n : row.lengths) {
            if (n == 0) continue;
            TransformConfig c = config1d(n);
            c.precisionDouble = row.precisionDouble;
            ResultCode r = 1;
            std::string text = explained(c, f, &r);
            std::string what = std::to_string(n) + (row.precisionDouble ? " double, " : " single, ") +
                               std::to_string(row.localMemory) + " bytes";
            EXPECT_EQ(r, kResultSuccess) << what << "\n" << text;
            EXPECT_NE(text.find(" bluestein uploads 2: "), std::string::npos) << what << "\n" << text;
        }
    }
}

}  // namespace
