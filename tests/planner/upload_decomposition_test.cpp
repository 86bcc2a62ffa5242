// Per-upload decomposition: stages, their order, registers per thread and
// the Rader records of one kernel, from plain inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/rader_prime.h"
#include "planner/upload_decomposition.h"

using namespace spekt::internal;

namespace {

// Fields not set here stay zero or false, so a test starts from the plain case and changes only
// the field it is about. With both Rader bounds at 17, no prime is left to direct multiplication
// unless a test raises raderMultiplyBound.
planner::UploadInputs inputs(uint64_t length, uint64_t multiplier = 1, uint64_t maxWorkGroupSize = 1024) {
    planner::UploadInputs in = {};
    in.length = length;
    in.uploadCount = 1;
    in.multiplier = multiplier;
    in.firstRaderPrime = 17;
    in.raderMultiplyBound = 17;
    in.raderFftLowerBound = 17;
    in.raderUpperBound = 16384;
    in.elementBytes = 8;
    in.coalescingBytes = 64;
    in.maxWorkGroupSize = maxWorkGroupSize;
    return in;
}

// A kernel record that frees its Rader records.
struct Kernel {
    // Kernels are built in place and not copied, so each list of Rader records is released once.
    KernelGenState st;
    ResultCode rc = 0;
    bool tables = false;
    explicit Kernel(const planner::UploadInputs& in) {
        // Zeroing comes first so that the counts and the raderRecords pointer are defined for the
        // checks and the destructor, even when the decomposition is rejected.
        memset(&st, 0, sizeof(st));
        rc = planner::decomposeUpload(in, &st, &tables);
    }
    // Also runs after a rejected decomposition, where the tests expect raderRecords to be null.
    ~Kernel() { planner::releaseRaderRecords(&st); }
    // Copies only the first stageCount entries, so length 1, which has no stages, gives an empty
    // vector.
    std::vector<int64_t> stages() const { return std::vector<int64_t>(st.stageRadix, st.stageRadix + st.stageCount); }
    // Runs parallel to stages(): the entry is the generator for a Rader stage and 0 for an
    // ordinary radix, so 68 = 17 * 4 gives {3, 0}.
    std::vector<int64_t> generators() const {
        return std::vector<int64_t>(st.stageRader, st.stageRader + st.stageCount);
    }
};

// The product of the stages is the length itself, with the multiplier's stage included: 8 * 8 * 8
// * 8 * 2 = 8192 for multiplier 2.
struct StageCase {
    uint64_t length;
    uint64_t multiplier;
    uint64_t maxWorkGroupSize;
    std::vector<int64_t> stages;
    // The two differ when the stages need different register counts. Length 5040 has 12 and 16
    // with 1024 threads allowed, but 5040 / 12 = 420 threads exceed 256, so the smaller limit
    // doubles both to 24 and 32, and 5040 / 24 = 210 threads fit.
    int64_t minRegisters, registersPerThread;
};

TEST(UploadDecomposition, StagesAndRegisters) {
    const std::vector<StageCase> cases = {
        {1, 1, 1024, {}, 2, 2},
        {2, 1, 1024, {2}, 2, 2},
        {4, 1, 1024, {4}, 4, 4},
        {8, 1, 1024, {8}, 8, 8},
        {16, 1, 1024, {4, 4}, 4, 4},
        {32, 1, 1024, {8, 4}, 8, 8},
        {1024, 1, 1024, {8, 8, 8, 2}, 8, 8},
        {4096, 1, 1024, {8, 8, 8, 8}, 8, 8},
        // 512 threads of 8 registers exceed 256: twice the registers
        {4096, 1, 256, {16, 16, 16}, 16, 16},
        // 1024 threads of 8 exceed 256: four times, composed into radix 32
        {8192, 1, 256, {32, 32, 8}, 32, 32},
        // with a multiplier the last stage has the multiplier's radix
        {8192, 2, 1024, {8, 8, 8, 8, 2}, 8, 8},
        {16384, 4, 1024, {8, 8, 8, 8, 4}, 8, 8},
        {2048, 2, 1024, {8, 8, 8, 2, 2}, 8, 8},
        {4096, 4, 1024, {8, 8, 8, 2, 4}, 8, 8},
        // mixed radices: the stage with the fewest registers runs first
        {360, 1, 1024, {10, 12, 3}, 10, 12},
        {1000, 1, 1024, {8, 5, 5, 5}, 8, 10},
        {5040, 1, 1024, {3, 7, 5, 16, 3}, 12, 16},
        {5040, 1, 256, {3, 7, 5, 16, 3}, 24, 32},
        {121, 1, 1024, {11, 11}, 11, 11},
        {98, 1, 1024, {14, 7}, 14, 14},
    };
    for (const StageCase& c : cases) {
        Kernel k(inputs(c.length, c.multiplier, c.maxWorkGroupSize));
        // A rejected row ends the whole test here, since its stages would mean nothing; the
        // mismatches below let the loop go on.
        ASSERT_EQ(k.rc, 0u) << c.length;
        EXPECT_EQ(k.stages(), c.stages) << "length " << c.length << " multiplier " << c.multiplier;
        EXPECT_EQ(k.st.minRegisters, c.minRegisters) << c.length;
        EXPECT_EQ(k.st.registersPerThread, c.registersPerThread) << c.length;
        EXPECT_EQ(k.st.registerMultiplier, (int64_t)c.multiplier) << c.length;
        EXPECT_EQ(k.st.transformLength.intValue, (int64_t)c.length);
        // The lengths in the table have no prime factor above 11, below firstRaderPrime, so none
        // may create a Rader record.
        EXPECT_EQ(k.st.raderCount, 0);
    }
}

TEST(UploadDecomposition, RaderViaInnerTransform) {
    // 17 - 1 = 16: one inner radix-16 stage, generator 3.
    Kernel k(inputs(17));
    ASSERT_EQ(k.rc, 0u);
    EXPECT_EQ(k.stages(), std::vector<int64_t>({17}));
    EXPECT_EQ(k.generators(), std::vector<int64_t>({3}));
    ASSERT_EQ(k.st.raderCount, 1);
    const RaderPrime& r = k.st.raderRecords[0];
    EXPECT_EQ(r.prime, 17);
    EXPECT_EQ(r.method, planner::kRaderViaFft);
    // 3 generates all 16 nonzero residues modulo 17, which is what lets Rader's method turn the
    // prime length into a cyclic convolution of length 16.
    EXPECT_EQ(r.generator, 3);
    EXPECT_EQ(r.multiplicity, 0);  // consumed by the stage list
    EXPECT_EQ(r.innerLength, 16);
    // The batch is the kernel length divided by the prime, 17 / 17 = 1 here and 68 / 17 = 4 in the
    // next test.
    EXPECT_EQ(r.innerBatch, 1);
    EXPECT_EQ(std::vector<int64_t>(r.innerStages, r.innerStages + r.innerStageCount), std::vector<int64_t>({16}));
    EXPECT_EQ(r.innerMinRegisters, 16);
    EXPECT_EQ(r.innerMaxRegisters, 16);
    // The prime is recorded under the method that handles it and the other field stays 0; the
    // multiplication test below has the opposite pair.
    EXPECT_EQ(k.st.raderViaFFT, 17);
    EXPECT_EQ(k.st.raderMultiplicationMax, 0);
    // The inner length over the smallest inner register count: 16 / 16 = 1 thread.
    EXPECT_EQ(k.st.raderThreads, 1);
    EXPECT_EQ(k.st.minRegisters, 16);
    EXPECT_EQ(k.st.registersPerThread, 16);
}

TEST(UploadDecomposition, RaderStagesComeFirstAndRegistersAreHarmonised) {
    // 68 = 17 * 4: the radix-4 registers rise to the inner minimum 16.
    Kernel k(inputs(68));
    ASSERT_EQ(k.rc, 0u);
    EXPECT_EQ(k.stages(), std::vector<int64_t>({17, 4}));
    EXPECT_EQ(k.generators(), std::vector<int64_t>({3, 0}));
    // registersPerRadix is indexed by the radix itself. Without the rise, the radix-4 stage would
    // use fewer registers than the Rader stage and need more threads in the same kernel.
    EXPECT_EQ(k.st.registersPerRadix[4], 16);
    EXPECT_EQ(k.st.minRegisters, 16);
    EXPECT_EQ(k.st.registersPerThread, 16);
    EXPECT_EQ(k.st.raderRecords[0].innerBatch, 4);
    // 23: inner 22 = 11 * 2 with 11 and 12 registers.
    Kernel k23(inputs(23));
    ASSERT_EQ(k23.rc, 0u);
    EXPECT_EQ(k23.generators(), std::vector<int64_t>({5}));
    const RaderPrime& r = k23.st.raderRecords[0];
    EXPECT_EQ(std::vector<int64_t>(r.innerStages, r.innerStages + r.innerStageCount), std::vector<int64_t>({11, 2}));
    EXPECT_EQ(k23.st.minRegisters, 11);
    EXPECT_EQ(k23.st.registersPerThread, 12);
    // The smaller count decides the threads: 22 / 11 = 2.
    EXPECT_EQ(k23.st.raderThreads, 2);
}

TEST(UploadDecomposition, RaderByMultiplication) {
    // 46 = 2 * 23 is not made of radices: with the multiplication bound above
    // 47, 47 is multiplied directly.
    planner::UploadInputs in = inputs(47);
    // 47 now lies between firstRaderPrime and the multiplication bound. With the default bound of
    // 17 the same prime is rejected, as the 47 * 4 case below shows.
    in.raderMultiplyBound = 89;
    Kernel k(in);
    ASSERT_EQ(k.rc, 0u);
    EXPECT_EQ(k.stages(), std::vector<int64_t>({47}));
    EXPECT_EQ(k.generators(), std::vector<int64_t>({5}));
    ASSERT_EQ(k.st.raderCount, 1);
    EXPECT_EQ(k.st.raderRecords[0].method, planner::kRaderByMultiplication);
    EXPECT_EQ(k.st.raderRecords[0].innerMinRegisters, 2);
    EXPECT_EQ(k.st.raderRecords[0].innerMaxRegisters, 2);
    EXPECT_EQ(k.st.raderMultiplicationMax, 47);
    EXPECT_EQ(k.st.raderViaFFT, 0);
    // 24 threads of 2 registers: h = 24, one row of 47 / 47.
    EXPECT_EQ(k.st.raderMulMinRegisters, 2);
    EXPECT_EQ(k.st.raderRegisterCount, 2);
    EXPECT_EQ(k.st.minRegisters, 2);
    EXPECT_EQ(k.st.registersPerThread, 2);
    // The tables are requested although raderForcesTables is still false, unlike for 17 through an
    // inner transform.
    EXPECT_TRUE(k.tables);
}

TEST(UploadDecomposition, TwiddleTablesWhenRaderStagesAndTablesAreForced) {
    planner::UploadInputs in = inputs(17);
    in.raderForcesTables = false;
    Kernel off(in);
    EXPECT_FALSE(off.tables);
    in.raderForcesTables = true;
    Kernel on(in);
    EXPECT_TRUE(on.tables);
    // Neither a Rader stage nor the forcing flag is present here, so nothing asks for tables.
    Kernel plain(inputs(1024));
    EXPECT_FALSE(plain.tables);
}

TEST(UploadDecomposition, TooManyInnerTransformsForOneWorkGroup) {
    // 17 * 512: 512 inner transforms of length 16 against 256 threads.
    Kernel k(inputs(17 * 512, 1, 256));
    EXPECT_EQ(k.rc, kResultNoDecomposition);
    // A rejected kernel must come back without records, so a caller has nothing left over to use
    // or release.
    EXPECT_EQ(k.st.raderCount, 0);
    EXPECT_EQ(k.st.raderRecords, nullptr);
}

TEST(UploadDecomposition, FactorNoMethodTakesIsRejected) {
    // A caller's padded length with 47 while Rader by multiplication stops
    // at 17: the kernel would miss a factor of its length.
    Kernel k(inputs(47 * 4));
    EXPECT_EQ(k.rc, kResultNoDecomposition);
    EXPECT_EQ(k.st.raderRecords, nullptr);
}

TEST(UploadDecomposition, DoubleDoubleUsesItsOwnTable) {
    planner::UploadInputs in = inputs(45);
    in.doubleDouble = true;
    // 45 = 3 * 3 * 5 has no factor near this bound, so the stages below depend on the radix table
    // alone.
    in.firstRaderPrime = 11;
    Kernel dd(in);
    ASSERT_EQ(dd.rc, 0u);
    EXPECT_EQ(dd.stages(), std::vector<int64_t>({3, 5, 3}));
    EXPECT_EQ(dd.st.minRegisters, 3);
    EXPECT_EQ(dd.st.registersPerThread, 5);
    // The ordinary table joins 3 and 5 into one radix-15 stage, so the same length takes two
    // stages instead of three, at 15 registers instead of 5.
    Kernel single(inputs(45));
    EXPECT_EQ(single.stages(), std::vector<int64_t>({15, 3}));
    EXPECT_EQ(single.st.registersPerThread, 15);
    // 11 is a Rader prime in double-double (10 = 2 * 5).
    planner::UploadInputs eleven = inputs(11);
    eleven.doubleDouble = true;
    eleven.firstRaderPrime = 11;
    // 11 is below the default of 17, so this bound has to come down together with firstRaderPrime
    // for the inner transform to take the prime.
    eleven.raderFftLowerBound = 11;
    Kernel k11(eleven);
    ASSERT_EQ(k11.rc, 0u);
    EXPECT_EQ(k11.stages(), std::vector<int64_t>({11}));
    EXPECT_EQ(k11.st.raderRecords[0].method, planner::kRaderViaFft);
}

}  // namespace
