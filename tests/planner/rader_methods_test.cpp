// Which primes the planner gives to Rader's algorithm, by which method, and
// which go to Bluestein's algorithm: the rows of the device tests
// (tests/device/rader_transform_test.cpp) on both sides of the method
// bounds, without a device.
#include <gtest/gtest.h>

#include "planner/planner_fixture.h"

using namespace plannertest;

namespace {

constexpr int kBluestein = -1;

struct MethodRow {
    const char* device;
    bool doublePrecision;
    uint64_t length;
    int64_t prime;
    int method;  // 0 inner FFT, 1 multiplication, kBluestein
};

// AMD: primes below 89 whose p - 1 has a factor of 17 or more are
// multiplied directly, in double also every prime below 29; Intel: only
// primes whose p - 1 has small factors, through an inner FFT.
const MethodRow kRows[] = {
    {"amd", true, 17, 17, 1},         {"amd", true, 23, 23, 1},      {"amd", true, 29, 29, 0},
    {"amd", false, 17, 17, 0},        {"amd", false, 47, 47, 1},     {"amd", false, 83, 83, 1},
    {"amd", false, 89, 89, 0},        {"amd", false, 107, 107, kBluestein},
    {"amd", false, 17 * 59, 59, 1},   {"amd", false, 17 * 59, 17, 0},  {"amd", true, 23 * 64, 23, 1},
    {"intel", false, 17, 17, 0},      {"intel", true, 257, 257, 0},  {"intel", false, 47, 47, kBluestein},
    {"intel", false, 1009, 1009, 0},  {"intel", false, 4099, 4099, kBluestein},
};

// The method of `prime` in upload 0 of axis 0, or kBluestein.
int methodOf(PlannedApp& p, int64_t prime) {
    if (p.app.usesBluestein[0]) return kBluestein;
    const KernelGenState& st = p.forward().uploads[0][0].state;
    for (int64_t i = 0; i < st.raderCount; i++)
        if (st.raderRecords[i].prime == prime) return static_cast<int>(st.raderRecords[i].method);
    return -2;
}

TEST(RaderMethods, PrimesOnBothSidesOfTheBounds) {
    for (const MethodRow& row : kRows) {
        TransformConfig c = config1d(row.length);
        c.precisionDouble = row.doublePrecision;
        PlannedApp p(c, vendorRow(row.device));
        ASSERT_EQ(p.planAll(1), 0u) << row.device << " " << row.length;
        EXPECT_EQ(methodOf(p, row.prime), row.method)
            << row.device << (row.doublePrecision ? " double " : " single ") << row.length << " prime " << row.prime;
    }
}

}  // namespace
