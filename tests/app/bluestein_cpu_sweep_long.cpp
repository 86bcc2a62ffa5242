// Long sweep: on a CPU device (the private bound on), every length to 70000 that takes
// Bluestein's algorithm is planned as creation plans it, tables included, in single and double
// and with 512 KiB, 1 MiB and 2 MiB of local memory. Other lengths may be refused by checks of
// their own; a Bluestein axis never is.
#include <gtest/gtest.h>

#include <CL/cl.h>

#include <cstdio>
#include <string>

#include "app/plan_printer.h"
#include "common/fake_device.h"

using namespace spekt::internal;

namespace {

constexpr uint64_t kLongestLength = 70000;

struct CpuRow {
    uint64_t localMemory;
    bool precisionDouble;
};

const CpuRow kRows[] = {
    {1 << 20, true}, {1 << 20, false}, {1 << 19, true}, {1 << 19, false}, {1 << 21, true}, {1 << 21, false},
};

TEST(BluesteinCpuSweepLong, EveryBluesteinLengthPlansWithItsTables) {
    for (const CpuRow& row : kRows) {
        // A device of that much local memory: a caller's larger value would be refused.
        DeviceFacts f = fakeFacts(DeviceRow{"cpu", kVendorIdIntel, row.localMemory, 4096});
        f.deviceType = CL_DEVICE_TYPE_CPU;
        for (uint64_t n = 2; n <= kLongestLength; n++) {
            TransformConfig c = config1d(n);
            c.precisionDouble = row.precisionDouble;
            c.localMemorySize = row.localMemory;
            char* text = nullptr;
            size_t bytes = 0;
            FILE* out = open_memstream(&text, &bytes);
            ASSERT_NE(out, nullptr);
            ResultCode r = explainPlan(c, &f, out);
            fclose(out);
            bool bluestein = std::string(text).find(" bluestein uploads ") != std::string::npos;
            free(text);
            if (bluestein) EXPECT_EQ(r, kResultSuccess) << n << (row.precisionDouble ? " double " : " single ")
                                                        << row.localMemory << " bytes";
            if (HasFailure()) return;
        }
    }
}

}  // namespace
