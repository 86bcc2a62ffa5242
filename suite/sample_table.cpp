/*
 * Maps sample numbers to the code that runs them through one constant table. Small builder
 * functions fill the rows, each setting one kind of handler and leaving the others null.
 * findSampleRow is the lookup behind both sampleNeedsUserSystem and runTableSample, and the latter
 * chooses its call by the handler pointer that is set. The help text is printed from the same
 * rows, so a number and its description are kept in one place.
 */
#include "sample_table.h"

#include "sample_benchmark.h"
#include "sample_convolution.h"
#include "sample_precision.h"
#include "sample_user.h"

// To add a sample: write its function in its own source file (suite/sample_<family>.cpp with a
// header declaring it), include that header here and put the function into its row below in
// place of `nullptr`; a new member of the benchmark or precision-test family is a BenchmarkMember
// or PrecisionMember record. Nothing
// else refers to sample numbers: the help text lists the rows.

namespace {

// Returned when a user row is run without parameters; being nonzero, it stays distinct from the 0
// that a number without a row yields.
constexpr ResultCode kMissingUserSystem = 1;

// The builders initialise SampleRow by position: number, plain, benchmark, cosineType, precision,
// user, help. A field added or moved in the struct has to be followed in all five, since a nullptr
// in the wrong pointer slot still compiles.
constexpr SampleRow plainRow(uint64_t number, SampleFunction fn, const char* help) {
    return {number, fn, nullptr, 0, nullptr, nullptr, help};
}
constexpr SampleRow benchmarkRow(uint64_t number, const BenchmarkMember* member, const char* help) {
    return {number, nullptr, member, 0, nullptr, nullptr, help};
}
// The type lives in the row and not in the member, so one record serves four rows: 110, 120, 130
// and 140 share kBenchmarkCosineSingle and pass types 1 to 4.
constexpr SampleRow cosineRow(uint64_t number, const BenchmarkMember* member, uint64_t cosineType,
                              const char* help) {
    return {number, nullptr, member, cosineType, nullptr, nullptr, help};
}
constexpr SampleRow precisionRow(uint64_t number, const PrecisionMember* member, const char* help) {
    return {number, nullptr, nullptr, 0, member, nullptr, help};
}
// The user-defined benchmark has its own help lines ("-benchmark_spekt").
constexpr SampleRow userRow(uint64_t number, UserSampleFunction fn) {
    // The null help makes printSampleHelp pass over the row.
    return {number, nullptr, nullptr, 0, nullptr, fn, nullptr};
}

// Numbers must be unique, because findSampleRow returns the first match and a later duplicate
// would never run. They need not be contiguous: 9 and 10, for example, have no row and are simply
// not found. The order of the rows matters only for the help text and for callers that walk
// sampleRows.
const SampleRow kSamples[] = {
    // Benchmark samples: forward + inverse pairs over lists of systems.
    benchmarkRow(0, &kBenchmarkBatchedSingle,
                 "FFT + iFFT C2C benchmark 1D batched in single precision"),
    benchmarkRow(1, &kBenchmarkBatchedDouble,
                 "FFT + iFFT C2C benchmark 1D batched in double precision LUT"),
    benchmarkRow(2, &kBenchmarkBatchedHalf,
                 "FFT + iFFT C2C benchmark 1D batched in half precision"),
    benchmarkRow(3, &kBenchmarkMultidimensional,
                 "FFT + iFFT C2C multidimensional benchmark in single precision"),
    benchmarkRow(4, &kBenchmarkZeroPadding,
                 "FFT + iFFT C2C multidimensional benchmark in single precision, native zeropadding"),
    benchmarkRow(5, &kBenchmarkKeepUploadOrder,
                 "FFT + iFFT C2C benchmark 1D batched in single precision, no reshuffling"),
    benchmarkRow(6, &kBenchmarkRealToComplex,
                 "FFT + iFFT R2C / C2R benchmark"),
    benchmarkRow(7, &kBenchmarkBluesteinSingle,
                 "FFT + iFFT C2C Bluestein benchmark in single precision"),
    benchmarkRow(8, &kBenchmarkBluesteinDouble,
                 "FFT + iFFT C2C Bluestein benchmark in double precision"),

    // Precision tests against FFTW.
    precisionRow(11, &kPrecisionComplexSingle,
                 "Spekt / FFTW C2C precision test in single precision"),
    precisionRow(12, &kPrecisionComplexDouble,
                 "Spekt / FFTW C2C precision test in double precision"),
    precisionRow(13, &kPrecisionComplexHalf,
                 "Spekt / FFTW C2C precision test in half precision"),
    precisionRow(14, &kPrecisionRadixSingle,
                 "Spekt / FFTW C2C radix 3 / 5 / 7 / 11 / 13 / Bluestein precision test in single precision"),
    precisionRow(15, &kPrecisionRealSingle,
                 "Spekt / FFTW R2C+C2R precision test in single precision"),
    precisionRow(16, &kPrecisionCosineSingle,
                 "Spekt / FFTW R2R DCT-I, II, III and IV precision test in single precision"),
    precisionRow(17, &kPrecisionCosineDouble,
                 "Spekt / FFTW R2R DCT-I, II, III and IV precision test in double precision"),
    precisionRow(18, &kPrecisionRadixDouble,
                 "Spekt / FFTW C2C radix 3 / 5 / 7 / 11 / 13 / Bluestein precision test in double precision"),

    // Convolution examples.
    plainRow(50, sampleConvolutionIdentity,
             "convolution example with identity kernel"),
    plainRow(51, sampleConvolutionZeroPadding,
             "zeropadding convolution example with identity kernel"),
    plainRow(52, sampleConvolutionBatched,
             "batched convolution example with identity kernel"),

    // Cosine benchmarks: 1t0 single and 1t1 double precision for cosine type t.
    cosineRow(110, &kBenchmarkCosineSingle, 1,
              "Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in single precision"),
    cosineRow(111, &kBenchmarkCosineDouble, 1,
              "Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in double precision"),
    cosineRow(120, &kBenchmarkCosineSingle, 2,
              "Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in single precision"),
    cosineRow(121, &kBenchmarkCosineDouble, 2,
              "Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in double precision"),
    cosineRow(130, &kBenchmarkCosineSingle, 3,
              "Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in single precision"),
    cosineRow(131, &kBenchmarkCosineDouble, 3,
              "Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in double precision"),
    cosineRow(140, &kBenchmarkCosineSingle, 4,
              "Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in single precision"),
    cosineRow(141, &kBenchmarkCosineDouble, 4,
              "Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in double precision"),

    // User-defined benchmark ("-benchmark_spekt"): number 200 + precision, one function for all.
    userRow(200, sampleUserBenchmark),  // single
    userRow(201, sampleUserBenchmark),  // double
    userRow(202, sampleUserBenchmark),  // half
    userRow(203, sampleUserBenchmark),  // double-double

    // Sweep benchmarks.
    benchmarkRow(1000, &kBenchmarkSweepSingle,
                 "FFT + iFFT C2C benchmark 1D batched in single precision: all supported systems from 2 to 4096"),
    benchmarkRow(1001, &kBenchmarkSweepDouble,
                 "FFT + iFFT C2C benchmark 1D batched in double precision: all supported systems from 2 to 4096"),
    benchmarkRow(1002, &kBenchmarkSweepHalf,
                 "FFT + iFFT C2C benchmark 1D batched in half precision: all supported systems from 2 to 4096"),
    benchmarkRow(1003, &kBenchmarkSweepCubes,
                 "FFT + iFFT C2C multidimensional benchmark in single precision: all supported cubes from 2 to 512"),
};

}  // namespace

// The count is computed from the array, so it follows when rows are added. The rows have static
// storage: the pointer stays valid for the whole program and must not be freed.
const SampleRow* sampleRows(size_t* count) {
    *count = sizeof(kSamples) / sizeof(kSamples[0]);
    return kSamples;
}

// uint64_t is a different basic type on different platforms, so the number is cast to match %llu.
void printSampleHelp(FILE* out) {
    for (const SampleRow& row : kSamples)
        if (row.help != nullptr) fprintf(out, "\t\t%llu - %s\n", (unsigned long long)row.number, row.help);
}

// The loop variable has to be a reference: with a copy, the returned address would point to a
// local that is gone after the return.
const SampleRow* findSampleRow(uint64_t number) {
    for (const SampleRow& row : kSamples)
        if (row.number == number) return &row;
    return nullptr;
}

// The null check comes first because an unknown number has no row to look into: 201 gives true, 11
// and 999 give false.
bool sampleNeedsUserSystem(uint64_t number) {
    const SampleRow* row = findSampleRow(number);
    return row != nullptr && row->user != nullptr;
}

// Tests the handlers in turn and calls the first one set, passing its result code on unchanged. As
// the builders set one handler per row, the order of the tests does not affect the outcome.
ResultCode runTableSample(uint64_t number, GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                          const UserSystemParams* userParams) {
    const SampleRow* row = findSampleRow(number);
    if (row == nullptr) return 0;
    if (row->plain != nullptr) return row->plain(session, fileOutput, resultFile);
    // The braces build the SampleOutput and the family's sample record in place; cosineType is 0
    // for rows made by benchmarkRow.
    if (row->benchmark != nullptr)
        return runBenchmarkSample(session, {fileOutput, resultFile}, {row->number, row->benchmark, row->cosineType});
    if (row->precision != nullptr)
        return runPrecisionSample(session, {fileOutput, resultFile}, {row->number, row->precision});
    if (row->user == nullptr) return 0;
    // The command line refuses "-spekt 200" itself; a caller that still comes without a system
    // gets an error instead of a benchmark of nothing.
    if (userParams == nullptr) return kMissingUserSystem;
    return row->user(session, fileOutput, resultFile, userParams);
}
