// Double-double transforms against FFTW's quadruple-precision interface: a table of systems,
// forward and inverse, within the shared bound of the precision the result is stored in
// (2^-104 for double-double storage, double for double-double compute with double storage):
// radix lengths on one and several kernels, Rader lengths of both methods, Bluestein lengths.
// The same transforms with the low parts of their tables zeroed must miss that bound: it
// tells a real double-double transform from one only as accurate as double.
#include <gtest/gtest.h>

#include "common/ocl_test_env.h"
#include "quad_harness.h"

namespace {

constexpr PrecisionMode F = PrecisionMode::DoubleDouble;
constexpr PrecisionMode C = PrecisionMode::DoubleDoubleCompute;
constexpr Storage X = Storage::Single;  // the precision flags are set by the mode

// Radix lengths that fit one kernel: every direct radix alone (the butterfly constants), their
// products (the twiddle tables), batched and not, a strided axis, and double-double compute on
// double storage. Then one case of each table the other algorithms read. More systems of the
// same paths (other products, 3-D, the other algorithms in double-double compute) and the larger
// systems run in the long label.
const QuadCase kCases[] = {
    {{1, {2}, 1, X}, F, false},       {{1, {3}, 3, X}, F, false},     {{1, {4}, 1, X}, F, true},
    {{1, {5}, 2, X}, F, false},       {{1, {6}, 1, X}, F, false},     {{1, {7}, 1, X}, F, false},
    {{1, {8}, 1, X}, F, true},        {{1, {9}, 1, X}, F, false},     {{1, {10}, 1, X}, F, false},
    {{1, {12}, 1, X}, F, false},      {{1, {14}, 1, X}, F, false},    {{1, {15}, 1, X}, F, false},
    {{1, {16}, 2, X}, F, false},      {{1, {32}, 1, X}, F, false},    {{1, {60}, 1, X}, F, false},
    {{1, {243}, 1, X}, F, false},     {{2, {8, 35}, 2, X}, F, true},
    {{1, {16}, 1, X}, C, false},      {{1, {210}, 2, X}, C, false},
    // The twiddles between the kernels of a split axis.
    {{1, {4096}, 1, X}, F, false, 16384, 2},
    // Rader stages by multiplication (normalised: the stage's factor in double-double) and by an
    // inner FFT (its kernel spectrum).
    {{1, {11}, 1, X}, F, false, 0, 1, kUsesRaderMultiply},
    {{1, {23}, 2, X}, F, true, 0, 1, kUsesRaderMultiply},
    {{1, {31}, 1, X}, F, false, 0, 1, kUsesRaderFft},
    // Bluestein's algorithm: the chirp and its spectra.
    {{1, {67}, 1, X}, F, false, 0, 1, kUsesBluestein},
};

class DoubleDoubleTable : public ::testing::TestWithParam<QuadCase> {};

TEST_P(DoubleDoubleTable, MatchesQuadFftwBothDirections) {
    SPEKT_REQUIRE_DEVICE(env);
    expectMatchesQuadFftw(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Systems, DoubleDoubleTable, ::testing::ValuesIn(kCases), quadParamName);

// One case of every kind of table: stage twiddles, the twiddles between kernels, the Rader
// kernels of both methods, the Bluestein chirp and spectra.
const QuadCase kLowPartCases[] = {
    {{1, {1024}, 1, X}, F, false},
    {{1, {243}, 1, X}, F, true},
    {{1, {4096}, 1, X}, F, false, 16384, 2},
    {{1, {11}, 1, X}, F, false, 0, 1, kUsesRaderMultiply},
    {{1, {31}, 1, X}, F, false, 0, 1, kUsesRaderFft},
    {{1, {67}, 1, X}, F, false, 0, 1, kUsesBluestein},
};

// With the tables' low parts zeroed a transform is only as accurate as double: many times
// the double-double bound.
class DoubleDoubleLowParts : public ::testing::TestWithParam<QuadCase> {};

TEST_P(DoubleDoubleLowParts, ZeroedTableLowPartsMissTheBound) {
    SPEKT_REQUIRE_DEVICE(env);
    const QuadCase& c = GetParam();
    QuadRound r = runQuadRound(c, true);
    ASSERT_EQ(r.created, kResultSuccess);
    ASSERT_EQ(r.dispatched, kResultSuccess);
    EXPECT_GT(r.forward, 1000 * quadBound(c));
    EXPECT_GT(r.inverse, 1000 * quadBound(c));
}

INSTANTIATE_TEST_SUITE_P(Tables, DoubleDoubleLowParts, ::testing::ValuesIn(kLowPartCases), quadParamName);

}  // namespace
