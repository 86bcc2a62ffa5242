// Every system of the samples is planned and passes the check of what the kernels support, the
// way creation would, without compiling a kernel: a system that a sample would refuse with 9
// shows here in seconds, not after hours of benchmark. The cosine precision members run every
// system with each of the types 1 to 4. The cases are vendor rows (or "device", the test device's
// own facts) with sample numbers; sample_plans_test.cpp and sample_plans_long.cpp choose them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/plan_printer.h"
#include "common/fake_device.h"
#include "common/ocl_test_env.h"
#include "config/device_query.h"
#include "sample_benchmark.h"
#include "sample_precision.h"
#include "sample_table.h"

namespace sample_plans {

inline bool landed(const SampleRow& row) { return row.benchmark != nullptr || row.precision != nullptr; }

inline std::string shapeOf(const uint64_t* length, uint64_t dimensions) {
    std::string text;
    for (uint64_t a = 0; a < dimensions; a++) text += (a ? "x" : "") + std::to_string(length[a]);
    return text;
}

inline std::vector<uint64_t> landedSampleNumbers() {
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
inline const KnownRefusal kKnownRefusals[] = {
    {"other", 2, 1ull << 25, kResultNoDecomposition}, {"other", 2, 1ull << 26, kResultNoDecomposition},
    {"apple", 2, 1ull << 25, kResultNoDecomposition}, {"apple", 2, 1ull << 26, kResultNoDecomposition},
};

inline ResultCode expectedResult(const char* vendor, uint64_t sample, uint64_t length) {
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

// The made-up device of a vendor row, or the facts of the test device ("device").
inline bool deviceFacts(const char* vendor, DeviceFacts* facts) {
    if (std::string(vendor) != "device") {
        *facts = fakeFacts(vendorRow(vendor));
        return true;
    }
    const OclTestEnv* env = oclTestEnv();
    return env != nullptr && queryDeviceFacts(env->device, facts) == kResultSuccess;
}

TEST_P(SamplePlans, EverySystemOfALandedKindIsPlanned) {
    DeviceFacts facts;
    if (!deviceFacts(std::get<0>(GetParam()), &facts)) GTEST_SKIP() << kNoDeviceSkip;
    const SampleRow& row = *findSampleRow(std::get<1>(GetParam()));
    GpuSession session = {};
    if (row.benchmark != nullptr) {
        BenchmarkSample sample = {row.number, row.benchmark, row.cosineType};
        for (const BenchmarkSystem& s : row.benchmark->systems())
            expectPlanned(benchmarkSystemConfig(&session, sample, s, facts.vendorId), facts, row.number,
                          shapeOf(s.length, s.dimensions) + " batch " + std::to_string(s.batch));
        return;
    }
    // A cosine member runs every system with the types 1 to 4.
    const bool cosine = row.precision->kind == PrecisionKind::Cosine;
    for (const PrecisionSystem& s : row.precision->systems())
        for (uint64_t type = cosine ? 1 : 0; type <= (cosine ? 4u : 0u); type++)
            expectPlanned(precisionLineConfig(&session, *row.precision, s, type), facts, row.number,
                          shapeOf(s.length, s.dimensions) + (cosine ? " type " + std::to_string(type) : ""));
}

inline bool isSweep(const SampleRow& row) {
    return row.benchmark != nullptr &&
           (row.benchmark->line == BenchmarkLine::Sweep1D || row.benchmark->line == BenchmarkLine::SweepCubes);
}

// The sweeps (thousands of systems each), or every other landed sample.
inline std::vector<uint64_t> landedSamples(bool sweeps) {
    std::vector<uint64_t> numbers;
    for (uint64_t n : landedSampleNumbers())
        if (isSweep(*findSampleRow(n)) == sweeps) numbers.push_back(n);
    return numbers;
}

inline std::string caseName(const ::testing::TestParamInfo<VendorAndSample>& info) {
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
}

}  // namespace sample_plans
