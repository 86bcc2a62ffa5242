// Long half-storage tests: more systems of the paths half_storage_test.cpp runs once (other
// lengths, a batch, a batched normalised 2-D system, a 3-D system, an axis of 2^20 over three
// kernels).
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "half_harness.h"

namespace {

constexpr Storage H = Storage::Half;

const HalfCase kMoreHalfCases[] = {
    {{1, {1000}, 1, H}, false, false},
    {{1, {2048}, 2, H}, false, false},
    {{2, {5, 64}, 2, H}, false, true},
    {{3, {8, 6, 4}, 1, H}, false, false},
    {{1, {1 << 20}, 1, H}, false, true, false, 32768, 3},
};

class HalfStorageLong : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfStorageLong, MatchesFftwOnHalfInputBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectHalfMatchesFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, HalfStorageLong, ::testing::ValuesIn(kMoreHalfCases),
                         [](const ::testing::TestParamInfo<HalfCase>& info) { return halfCaseName(info.param); });

}  // namespace
