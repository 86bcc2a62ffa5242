// Host side of the twiddle tables: region sizes, offsets and entry values
// against long-double twiddles, for a handful of stage lists.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "codegen/gen_core.h"
#include "core/kernel_gen_state.h"
#include "core/rader_prime.h"
#include "tables/twiddle_layout.h"

using namespace spekt::internal;

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;
// Host entries are computed in double: a few units in the last place.
const double kEntryTolerance = 2e-15;

struct BlockRow {
    int64_t radix;
    int rader;
    int64_t blocks;
};

// The region of every stage kind: one block per radix-2 layer, per
// non-trivial element, or per element of a Rader stage.
TEST(TwiddleLayout, BlocksFollowTheStageKind) {
    const BlockRow rows[] = {{2, 0, 1},   {3, 0, 2},   {4, 0, 2},   {5, 0, 4},   {6, 0, 5},
                             {7, 0, 6},   {8, 0, 3},   {9, 0, 8},   {10, 0, 9},  {11, 0, 10},
                             {12, 0, 11}, {13, 0, 12}, {14, 0, 13}, {15, 0, 14}, {16, 0, 4},
                             {32, 0, 5},  {11, 3, 11}, {13, 2, 13}, {17, 3, 17}, {7, 3, 7}};
    for (const BlockRow& row : rows)
        EXPECT_EQ(twiddleStageBlocks(row.radix, row.rader), row.blocks)
            << "radix " << row.radix << (row.rader ? " rader" : "");
}

std::vector<double> tableOf(const KernelGenState& st, TwiddleOffsets* offsets) {
    EXPECT_EQ(computeTwiddleTable(&st, offsets, nullptr), 0);
    std::vector<double> values(2 * offsets->entryCount + 2, NAN);
    computeTwiddleTable(&st, offsets, values.data());
    return values;
}

void expectEntry(const std::vector<double>& values, int64_t k, long double theta, const char* what) {
    EXPECT_NEAR(values[2 * k], static_cast<double>(cosl(theta)), kEntryTolerance) << what << " entry " << k;
    EXPECT_NEAR(values[2 * k + 1], static_cast<double>(sinl(theta)), kEntryTolerance) << what << " entry " << k;
}

KernelGenState stages(std::initializer_list<int64_t> radices, std::initializer_list<int64_t> rader = {}) {
    KernelGenState st{};
    for (int64_t r : radices) st.stageRadix[st.stageCount++] = r;
    int64_t s = 0;
    for (int64_t g : rader) st.stageRader[s++] = g;
    return st;
}

// The angle the butterfly of radix r asks for in block o at index i, after
// sub-transforms of length S (its twiddle factor times pi*i/S).
long double butterflyAngle(int64_t r, int64_t o, int64_t i, int64_t S) {
    const bool pow2 = (r & (r - 1)) == 0;
    const long double factor = pow2 ? ldexpl(1.0L, -static_cast<int>(o)) : 2.0L * (r - 1 - o) / r;
    return kPi * i * factor / S;
}

// Walks stage lists that mix every kind: each stage's region starts where
// the blocks of the earlier stages end and holds what its butterfly reads.
TEST(TwiddleLayout, StageRegionsHoldWhatTheButterfliesRead) {
    const std::vector<std::vector<int64_t>> lists = {
        {8, 4}, {2, 5}, {4, 4, 8}, {16, 3, 7}, {32, 32}, {6, 9, 10}, {12, 14, 15, 11, 13}, {5}};
    for (const std::vector<int64_t>& list : lists) {
        KernelGenState st{};
        for (int64_t r : list) st.stageRadix[st.stageCount++] = r;
        TwiddleOffsets off;
        std::vector<double> values = tableOf(st, &off);
        int64_t at = 0, S = list[0];
        for (size_t s = 1; s < list.size(); s++) {
            const int64_t r = list[s];
            for (int64_t o = 0; o < twiddleStageBlocks(r, 0); o++)
                for (int64_t i = 0; i < S; i++)
                    expectEntry(values, at + o * S + i, butterflyAngle(r, o, i, S), "stage");
            at += twiddleStageBlocks(r, 0) * S;
            S *= r;
        }
        EXPECT_EQ(off.entryCount, at);
        EXPECT_EQ(stageRegionEntries(st.stageRadix, st.stageRader, st.stageCount), at);
    }
}

TEST(TwiddleLayout, EightThenFourInSinglePrecision) {
    KernelGenState st = stages({8, 4});
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    ASSERT_EQ(off.entryCount, 16);
    for (int64_t i = 0; i < 8; i++) {
        expectEntry(values, i, kPi * i / 8, "block 0");
        expectEntry(values, 8 + i, kPi * i / 16, "block 1");
    }
    std::vector<float> packed(32);
    packTwiddleEntries(values.data(), 16, 0, packed.data());
    EXPECT_EQ(twiddleEntryBytes(0) * off.entryCount, 128);
    for (int64_t k = 0; k < 32; k++) EXPECT_EQ(packed[k], static_cast<float>(values[k]));
}

TEST(TwiddleLayout, FiveAfterTwo) {
    KernelGenState st = stages({2, 5});
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    ASSERT_EQ(off.entryCount, 8);
    for (int64_t b = 0; b < 4; b++)
        for (int64_t i = 0; i < 2; i++) expectEntry(values, b * 2 + i, 2 * kPi * i * (4 - b) / 10, "j block");
}

// A Rader stage owns r*S entries laid out as i*r + j, and a prime that is a
// direct radix in one kernel and a Rader stage in the next keeps the regions
// of the later stages where they belong.
TEST(TwiddleLayout, RaderStageRegionAndTheStagesAfterIt) {
    for (int64_t prime : {11, 13}) {
        KernelGenState st = stages({4, prime, 2}, {0, 2, 0});
        TwiddleOffsets off;
        std::vector<double> values = tableOf(st, &off);
        const int64_t S = 4;
        for (int64_t i = 0; i < S; i++)
            for (int64_t j = 0; j < prime; j++)
                expectEntry(values, i * prime + j, 2 * kPi * i * j / (prime * S), "rader");
        const int64_t next = prime * S;
        for (int64_t i = 0; i < S * prime; i++)
            expectEntry(values, next + i, kPi * i / (S * prime), "radix 2 after rader");
        EXPECT_EQ(off.entryCount, next + S * prime);
    }
}

TEST(TwiddleLayout, RaderInnerListsForwardThenReversed) {
    KernelGenState st = stages({17, 4}, {3, 0});
    RaderPrime rp{};
    rp.prime = 17;
    rp.generator = 3;
    rp.method = 0;
    rp.innerStageCount = 2;
    rp.innerStages[0] = 8;
    rp.innerStages[1] = 2;
    st.raderCount = 1;
    st.raderRecords = &rp;
    st.raderKernelsInConstants = 1;
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    const int64_t own = 2 * 17;  // radix 4 after 17: two blocks of 17
    EXPECT_EQ(off.raderForward[0], own);
    for (int64_t i = 0; i < 8; i++) expectEntry(values, own + i, kPi * i / 8, "inner forward");
    EXPECT_EQ(off.raderInverse[0], own + 8);
    for (int64_t o = 0; o < 3; o++)
        for (int64_t i = 0; i < 2; i++)
            expectEntry(values, own + 8 + o * 2 + i, kPi * i / (2 << o), "inner reversed");
    EXPECT_EQ(off.lut4StepOffset, own + 8 + 6);
    EXPECT_EQ(off.entryCount, own + 14);
    applyTwiddleOffsets(&st, &off);
    EXPECT_EQ(rp.lutForwardOffset, own);
    EXPECT_EQ(rp.lutInverseOffset, own + 8);
}

TEST(TwiddleLayout, RaderMultiplicationKernelValues) {
    KernelGenState st = stages({7, 2}, {3, 0});
    RaderPrime rp{};
    rp.prime = 7;
    rp.generator = 3;
    rp.method = 1;
    st.raderCount = 1;
    st.raderRecords = &rp;
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    const int64_t own = 7;  // radix 2 after 7
    EXPECT_EQ(off.raderKernel[0], own);
    int64_t power[7] = {1, 3, 2, 6, 4, 5, 1};  // 3^k mod 7
    for (int64_t i = 0; i < 6; i++) {
        const long double theta = 2 * kPi * power[6 - i] / 7;
        EXPECT_NEAR(values[2 * (own + i)], static_cast<double>(cosl(theta)), kEntryTolerance);
        EXPECT_NEAR(values[2 * (own + i) + 1], static_cast<double>(-sinl(theta)), kEntryTolerance);
    }
    EXPECT_EQ(off.entryCount, own + 6);
    // Kernels kept as constants of the kernel take no table space.
    st.raderKernelsInConstants = 1;
    TwiddleOffsets constants;
    tableOf(st, &constants);
    EXPECT_EQ(constants.entryCount, own);
}

TEST(TwiddleLayout, FourStepRegionOnLaterKernels) {
    KernelGenState st = stages({8});
    st.useLUT4Step = 1;
    setIntConstant(&st.uploadStride, 4);
    setIntConstant(&st.transformLength, 8);
    st.uploadId = 1;
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    EXPECT_EQ(off.lut4StepOffset, 0);
    ASSERT_EQ(off.entryCount, 32);
    for (int64_t j = 0; j < 8; j++)
        for (int64_t i = 0; i < 4; i++) expectEntry(values, i + j * 4, 2 * kPi * i * j / 32, "four-step");
    st.uploadId = 0;  // the first kernel of the axis has no such region
    TwiddleOffsets first;
    tableOf(st, &first);
    EXPECT_EQ(first.entryCount, 0);
}

// Double-double entries carry the rest of the quadruple-precision value as
// their low part: high + low is cos and sin to about 2^-106.
TEST(TwiddleLayout, DoubleDoubleLowPartsHoldTheQuadRemainder) {
    KernelGenState st = stages({4, 3, 5});
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    std::vector<double> lows(2 * off.entryCount);
    computeTwiddleTable(&st, &off, values.data(), lows.data());
    std::vector<double> packed(4 * off.entryCount);
    packTwiddleEntries(values.data(), off.entryCount, 3, packed.data(), lows.data());
    EXPECT_EQ(twiddleEntryBytes(3), 32);
    int nonZeroLows = 0;
    for (int64_t k = 0; k < off.entryCount; k++) {
        EXPECT_EQ(packed[4 * k], values[2 * k]);
        EXPECT_EQ(packed[4 * k + 1], lows[2 * k]);
        EXPECT_EQ(packed[4 * k + 2], values[2 * k + 1]);
        EXPECT_EQ(packed[4 * k + 3], lows[2 * k + 1]);
        EXPECT_LE(std::fabs(lows[2 * k]), std::ldexp(std::fabs(values[2 * k]), -52)) << k;
        nonZeroLows += (lows[2 * k] != 0) + (lows[2 * k + 1] != 0);
    }
    EXPECT_GT(nonZeroLows, off.entryCount);
    // Stage 1 (radix 3 after 4): block 0 holds j = 2, entry i = 1 has angle 2*pi*2/12 = pi/3,
    // whose cosine is 1/2 and whose sine sqrt(3)/2 = 0.866025403784438646763723170752936183...
    const __float128 sine = static_cast<__float128>(values[2 * 1 + 1]) + lows[2 * 1 + 1];
    const __float128 want = strtoflt128("0.8660254037844386467637231707529361834714", nullptr);
    const __float128 error = sine > want ? sine - want : want - sine;
    EXPECT_LT(static_cast<double>(error), 0x1p-106);
}

// A table without low parts (single and double kernels) packs zeros there.
TEST(TwiddleLayout, MissingLowPartsPackAsZero) {
    KernelGenState st = stages({4, 3});
    TwiddleOffsets off;
    std::vector<double> values = tableOf(st, &off);
    std::vector<double> packed(4 * off.entryCount);
    packTwiddleEntries(values.data(), off.entryCount, 3, packed.data());
    for (int64_t k = 0; k < off.entryCount; k++) {
        EXPECT_EQ(packed[4 * k + 1], 0.0);
        EXPECT_EQ(packed[4 * k + 3], 0.0);
    }
}

}  // namespace

namespace {

struct CosineRow {
    int64_t kind, inverse, uploadId, uploadCount;
    int64_t first, second;  // entries of the two cosine regions
};

// Which kernel of an axis keeps which cosine region, for N = 16.
TEST(TwiddleLayout, CosineRegionsSitWithTheirProcessing) {
    const CosineRow rows[] = {
        {2, 0, 0, 1, 10, 0}, {3, 0, 0, 1, 10, 0}, {2, 1, 0, 1, 10, 0}, {2, 0, 0, 2, 10, 0},
        {2, 0, 1, 2, 0, 0},  {3, 0, 1, 2, 10, 0}, {3, 0, 0, 2, 0, 0},  {4, 0, 0, 1, 6, 8},
        {4, 0, 1, 2, 6, 0},  {4, 0, 0, 2, 0, 8},  {1, 0, 0, 1, 0, 0},
    };
    for (const CosineRow& row : rows) {
        KernelGenState st = stages({4, 4});
        st.dctType = row.kind;
        st.inverse = row.inverse;
        st.uploadId = row.uploadId;
        st.uploadCount = row.uploadCount;
        st.axisLengthConfig = 16;
        TwiddleOffsets off;
        std::vector<double> values = tableOf(st, &off);
        const int64_t own = 8;  // radix 4 after 4
        EXPECT_EQ(off.cosineLutOffset, own);
        EXPECT_EQ(off.cosineLutOffset2, own + row.first);
        EXPECT_EQ(off.entryCount, own + row.first + row.second)
            << "type " << row.kind << " upload " << row.uploadId << "/" << row.uploadCount;
        const long double scale = row.kind == 4 ? kPi / 16 : kPi / 32;
        for (int64_t i = 0; i < row.first; i++) expectEntry(values, own + i, scale * i, "cosine");
        for (int64_t i = 0; i < row.second; i++)
            expectEntry(values, own + row.first + i, -kPi * (2 * i + 1) / 64, "cosine 2");
    }
}

}  // namespace
