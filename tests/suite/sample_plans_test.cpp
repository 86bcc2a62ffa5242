// Every system of the samples whose kind has landed is planned and passes the check of what the
// kernels support, on each vendor row, the way creation would, without compiling a kernel: a
// landed kind that a sample would refuse with 9 shows here in seconds, not after hours of
// benchmark. The cosine members wait for their kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/plan_printer.h"
#include "common/fake_device.h"
#include "sample_benchmark.h"
#include "sample_precision.h"
#include "sample_table.h"

namespace {

bool landed(const SampleRow& row) {
    if (row.benchmark != nullptr) return row.benchmark->kind != BenchmarkKind::Cosine;
    if (row.precision != nullptr) return row.precision->kind != PrecisionKind::Cosine;
    return false;
}

std::string shapeOf(const uint64_t* length, uint64_t dimensions) {
    std::string text;
    for (uint64_t a = 0; a < dimensions; a++) text += (a ? "x" : "") + std::to_string(length[a]);
    return text;
}

std::vector<uint64_t> landedSampleNumbers() {
    std::vector<uint64_t> numbers;
    size_t count = 0;
    const SampleRow* rows = sampleRows(&count);
    for (size_t i = 0; i < count; i++)
        if (landed(rows[i])) numbers.push_back(rows[i].number);
    return numbers;
}

// What the planner refuses by its capacity rules on purpose: half precision keeps 128-byte
// coalescing off Intel, and with 32 KiB of local memory no three kernels hold an axis of 2^25.
struct KnownRefusal {
    const char* vendor;
    uint64_t sample;
    uint64_t length;  // of axis 0
    ResultCode code;
};
const KnownRefusal kKnownRefusals[] = {
    {"other", 2, 1ull << 25, kResultNoDecomposition}, {"other", 2, 1ull << 26, kResultNoDecomposition},
    {"apple", 2, 1ull << 25, kResultNoDecomposition}, {"apple", 2, 1ull << 26, kResultNoDecomposition},
};

ResultCode expectedResult(const char* vendor, uint64_t sample, uint64_t length) {
    for (const KnownRefusal& k : kKnownRefusals)
        if (std::string(k.vendor) == vendor && k.sample == sample && k.length == length) return k.code;
    return kResultSuccess;
}

typedef std::tuple<const char*, uint64_t> VendorAndSample;

class SamplePlans : public ::testing::TestWithParam<VendorAndSample> {
protected:
    void SetUp() override {
        devNull = fopen("/dev/null", "w");
        ASSERT_NE(devNull, nullptr);
    }
    void TearDown() override {
        if (devNull != nullptr) fclose(devNull);
    }

    void expectPlanned(const TransformConfig& c, const DeviceFacts& facts, uint64_t sample, const std::string& system) {
        const char* vendor = std::get<0>(GetParam());
        EXPECT_EQ(explainPlan(c, &facts, devNull), expectedResult(vendor, sample, c.axisLength[0]))
            << "sample " << sample << " system " << system;
    }

    FILE* devNull = nullptr;
};

TEST_P(SamplePlans, EverySystemOfALandedKindIsPlanned) {
    DeviceFacts facts = fakeFacts(vendorRow(std::get<0>(GetParam())));
    const SampleRow& row = *findSampleRow(std::get<1>(GetParam()));
    GpuSession session = {};
    if (row.benchmark != nullptr) {
        BenchmarkSample sample = {row.number, row.benchmark, row.cosineType};
        for (const BenchmarkSystem& s : row.benchmark->systems())
            expectPlanned(benchmarkSystemConfig(&session, sample, s, facts.vendorId), facts, row.number,
                          shapeOf(s.length, s.dimensions) + " batch " + std::to_string(s.batch));
        return;
    }
    for (const PrecisionSystem& s : row.precision->systems())
        expectPlanned(precisionLineConfig(&session, *row.precision, s, 0), facts, row.number,
                      shapeOf(s.length, s.dimensions));
}

std::string caseName(const ::testing::TestParamInfo<VendorAndSample>& info) {
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(VendorRows, SamplePlans,
                         ::testing::Combine(::testing::Values("amd", "nvidia", "intel", "other", "apple"),
                                            ::testing::ValuesIn(landedSampleNumbers())),
                         caseName);

}  // namespace
