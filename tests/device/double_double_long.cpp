// Long double-double tests against FFTW's quadruple-precision interface: axes split over two
// and three kernels, strided split axes, Rader primes of both methods alone, in 2-D and on a
// split axis, Bluestein lengths in 2-D and on a split axis; and more systems of the paths the
// default table runs once.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "quad_harness.h"

namespace {

constexpr PrecisionMode F = PrecisionMode::DoubleDouble;
constexpr PrecisionMode C = PrecisionMode::DoubleDoubleCompute;
constexpr Storage X = Storage::Single;

const QuadCase kCases[] = {
    {{1, {8192}, 1, X}, F, true, 2048, 3},
    {{1, {3375}, 1, X}, F, false, 4096, 3},
    {{2, {4, 2048}, 1, X}, F, false, 8192, 2},
    {{2, {2048, 6}, 1, X}, C, true, 8192, 2},
    {{1, {37 * 12}, 1, X}, C, false, 0, 1, kUsesRaderFft},
    {{1, {97}, 1, X}, F, true, 0, 1, kUsesRaderFft},
    {{1, {127}, 2, X}, F, true, 0, 1, kUsesRaderFft},
    {{2, {11, 41}, 1, X}, F, false, 0, 1, kUsesRaderMultiply | kUsesRaderFft},
    {{1, {31 * 512}, 1, X}, F, false, 16384, 2, kUsesRaderFft},
    {{2, {8, 67}, 1, X}, F, false, 0, 1, kUsesBluestein},
    {{1, {1031}, 1, X}, F, true, 16384, 2, kUsesBluestein},
    // More systems of the paths the default table runs once.
    {{1, {1024}, 2, X}, F, false},
    {{1, {384}, 1, X}, F, true},
    {{2, {16, 12}, 1, X}, F, false},
    {{3, {8, 6, 5}, 1, X}, F, false},
    {{1, {7}, 1, X}, C, true},
    {{1, {4096}, 2, X}, C, true, 16384, 2},
    {{1, {13 * 16}, 1, X}, C, false, 0, 1, kUsesRaderMultiply},
    {{1, {67}, 1, X}, C, true, 0, 1, kUsesBluestein},
};

class DoubleDoubleLong : public ::testing::TestWithParam<QuadCase> {};

TEST_P(DoubleDoubleLong, MatchesQuadFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesQuadFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, DoubleDoubleLong, ::testing::ValuesIn(kCases), quadParamName);

}  // namespace
