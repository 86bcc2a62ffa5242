#include "sample_table.h"

#include "sample_user.h"

// To add a sample: write its function in its own source file (suite/sample_<family>.cpp with a
// header declaring it), include that header here and put the function into its row below in
// place of `nullptr`. Nothing else refers to sample numbers: the help text lists the rows.

namespace {

constexpr ResultCode kMissingUserSystem = 1;

constexpr SampleRow plainRow(uint64_t number, SampleFunction fn, const char* help) {
    return {number, fn, nullptr, 0, nullptr, help};
}
constexpr SampleRow cosineRow(uint64_t number, CosineSampleFunction fn, uint64_t cosineType, const char* help) {
    return {number, nullptr, fn, cosineType, nullptr, help};
}
// The user-defined benchmark has its own help lines ("-benchmark_spekt").
constexpr SampleRow userRow(uint64_t number, UserSampleFunction fn) {
    return {number, nullptr, nullptr, 0, fn, nullptr};
}

const SampleRow kSamples[] = {
    // Benchmark samples: forward + inverse pairs over lists of systems.
    plainRow(0, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in single precision"),
    plainRow(1, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in double precision LUT"),
    plainRow(2, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in half precision"),
    plainRow(3, nullptr,
             "FFT + iFFT C2C multidimensional benchmark in single precision"),
    plainRow(4, nullptr,
             "FFT + iFFT C2C multidimensional benchmark in single precision, native zeropadding"),
    plainRow(5, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in single precision, no reshuffling"),
    plainRow(6, nullptr,
             "FFT + iFFT R2C / C2R benchmark"),
    plainRow(7, nullptr,
             "FFT + iFFT C2C Bluestein benchmark in single precision"),
    plainRow(8, nullptr,
             "FFT + iFFT C2C Bluestein benchmark in double precision"),

    // Precision tests against FFTW.
    plainRow(11, nullptr,
             "Spekt / FFTW C2C precision test in single precision"),
    plainRow(12, nullptr,
             "Spekt / FFTW C2C precision test in double precision"),
    plainRow(13, nullptr,
             "Spekt / FFTW C2C precision test in half precision"),
    plainRow(14, nullptr,
             "Spekt / FFTW C2C radix 3 / 5 / 7 / 11 / 13 / Bluestein precision test in single precision"),
    plainRow(15, nullptr,
             "Spekt / FFTW R2C+C2R precision test in single precision"),
    plainRow(16, nullptr,
             "Spekt / FFTW R2R DCT-I, II, III and IV precision test in single precision"),
    plainRow(17, nullptr,
             "Spekt / FFTW R2R DCT-I, II, III and IV precision test in double precision"),
    plainRow(18, nullptr,
             "Spekt / FFTW C2C radix 3 / 5 / 7 / 11 / 13 / Bluestein precision test in double precision"),

    // Convolution examples.
    plainRow(50, nullptr,
             "convolution example with identity kernel"),
    plainRow(51, nullptr,
             "zeropadding convolution example with identity kernel"),
    plainRow(52, nullptr,
             "batched convolution example with identity kernel"),

    // Cosine benchmarks: 1t0 single and 1t1 double precision for cosine type t.
    cosineRow(110, nullptr, 1,
              "Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in single precision"),
    cosineRow(111, nullptr, 1,
              "Spekt FFT + iFFT R2R DCT-1 multidimensional benchmark in double precision"),
    cosineRow(120, nullptr, 2,
              "Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in single precision"),
    cosineRow(121, nullptr, 2,
              "Spekt FFT + iFFT R2R DCT-2 multidimensional benchmark in double precision"),
    cosineRow(130, nullptr, 3,
              "Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in single precision"),
    cosineRow(131, nullptr, 3,
              "Spekt FFT + iFFT R2R DCT-3 multidimensional benchmark in double precision"),
    cosineRow(140, nullptr, 4,
              "Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in single precision"),
    cosineRow(141, nullptr, 4,
              "Spekt FFT + iFFT R2R DCT-4 multidimensional benchmark in double precision"),

    // User-defined benchmark ("-benchmark_spekt"): number 200 + precision, one function for all.
    userRow(200, sampleUserBenchmark),  // single
    userRow(201, sampleUserBenchmark),  // double
    userRow(202, sampleUserBenchmark),  // half
    userRow(203, sampleUserBenchmark),  // double-double

    // Sweep benchmarks.
    plainRow(1000, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in single precision: all supported systems from 2 to 4096"),
    plainRow(1001, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in double precision: all supported systems from 2 to 4096"),
    plainRow(1002, nullptr,
             "FFT + iFFT C2C benchmark 1D batched in half precision: all supported systems from 2 to 4096"),
    plainRow(1003, nullptr,
             "FFT + iFFT C2C multidimensional benchmark in single precision: all supported cubes from 2 to 512"),
};

}  // namespace

const SampleRow* sampleRows(size_t* count) {
    *count = sizeof(kSamples) / sizeof(kSamples[0]);
    return kSamples;
}

void printSampleHelp(FILE* out) {
    for (const SampleRow& row : kSamples)
        if (row.help != nullptr) fprintf(out, "\t\t%llu - %s\n", (unsigned long long)row.number, row.help);
}

const SampleRow* findSampleRow(uint64_t number) {
    for (const SampleRow& row : kSamples)
        if (row.number == number) return &row;
    return nullptr;
}

bool sampleNeedsUserSystem(uint64_t number) {
    const SampleRow* row = findSampleRow(number);
    return row != nullptr && row->user != nullptr;
}

ResultCode runTableSample(uint64_t number, GpuSession* session, uint8_t fileOutput, FILE* resultFile,
                          const UserSystemParams* userParams) {
    const SampleRow* row = findSampleRow(number);
    if (row == nullptr) return 0;
    if (row->plain != nullptr) return row->plain(session, fileOutput, resultFile);
    if (row->cosine != nullptr) return row->cosine(session, fileOutput, resultFile, row->cosineType);
    if (row->user == nullptr) return 0;
    // The command line refuses "-spekt 200" itself; a caller that still comes without a system
    // gets an error instead of a benchmark of nothing.
    if (userParams == nullptr) return kMissingUserSystem;
    return row->user(session, fileOutput, resultFile, userParams);
}
