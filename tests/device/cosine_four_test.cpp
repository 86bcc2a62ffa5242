// Cosine and sine transforms of type IV against FFTW's REDFT11 and RODFT11: forward, inverse
// (the same kind) and the round trip, which multiplies by 2N on every axis.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "real_to_real_harness.h"

namespace {

constexpr Storage S = Storage::Single;
constexpr Storage D = Storage::Double;

struct FourCase {
    RealToRealSystem system;
};

const RealToRealSystem kCases[] = {
    {{1, {8}, 1, D}, 4, false, 0, 0, false},
    {{1, {8}, 1, D}, 4, true, 0, 0, false},
    {{1, {9}, 1, D}, 4, false, 0, 0, false},
    {{1, {9}, 1, D}, 4, true, 0, 0, false},
    {{1, {9}, 4, D}, 4, false, 0, 0, false},
    {{1, {9}, 4, D}, 4, true, 0, 0, false},
    {{1, {16}, 1, S}, 4, false, 0, 0, false},
    {{2, {8, 6}, 1, D}, 4, false, 0, 0, false},
};

void PrintTo(const RealToRealSystem& s, std::ostream* os) { *os << describe(s); }

class CosineFourTable : public ::testing::TestWithParam<RealToRealSystem> {};

TEST_P(CosineFourTable, MatchesFftw) {
    SPEKT_REQUIRE_DEVICE(env);
    const RealToRealSystem& s = GetParam();
    expectRealToRealWithinBound(s, runRealToRealRound(s));
}

std::string caseName(const ::testing::TestParamInfo<RealToRealSystem>& info) {
    std::string name = describe(info.param);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Systems, CosineFourTable, ::testing::ValuesIn(kCases), caseName);

}  // namespace
