#include "sample_table.h"

#include "sample_user.h"

// To add a sample: write its function in its own source file (suite/sample_<family>.cpp with a
// header declaring it), include that header here and put the function into its row below in
// place of `nullptr`. Nothing else refers to sample numbers.

namespace {

constexpr ResultCode kMissingUserSystem = 1;

constexpr SampleRow plainRow(uint64_t number, SampleFunction fn) { return {number, fn, nullptr, 0, nullptr}; }
constexpr SampleRow cosineRow(uint64_t number, CosineSampleFunction fn, uint64_t cosineType) {
    return {number, nullptr, fn, cosineType, nullptr};
}
constexpr SampleRow userRow(uint64_t number, UserSampleFunction fn) { return {number, nullptr, nullptr, 0, fn}; }

const SampleRow kSamples[] = {
    // Benchmark samples: forward + inverse pairs over lists of systems.
    plainRow(0, nullptr),  // C2C 1-D batched, single
    plainRow(1, nullptr),  // C2C 1-D batched, double, lookup tables
    plainRow(2, nullptr),  // C2C 1-D batched, half
    plainRow(3, nullptr),  // C2C multidimensional, single
    plainRow(4, nullptr),  // C2C multidimensional, single, native zero padding
    plainRow(5, nullptr),  // C2C 1-D batched, single, no reshuffling
    plainRow(6, nullptr),  // R2C / C2R
    plainRow(7, nullptr),  // C2C Bluestein, single
    plainRow(8, nullptr),  // C2C Bluestein, double

    // Precision tests against FFTW.
    plainRow(11, nullptr),  // C2C single
    plainRow(12, nullptr),  // C2C double
    plainRow(13, nullptr),  // C2C half
    plainRow(14, nullptr),  // C2C radix 3/5/7/11/13 and Bluestein, single
    plainRow(15, nullptr),  // R2C + C2R single
    plainRow(16, nullptr),  // R2R cosine types I to IV, single
    plainRow(17, nullptr),  // R2R cosine types I to IV, double
    plainRow(18, nullptr),  // C2C radix 3/5/7/11/13 and Bluestein, double

    // Convolution examples.
    plainRow(50, nullptr),  // identity kernel
    plainRow(51, nullptr),  // zero-padding convolution, identity kernel
    plainRow(52, nullptr),  // batched convolution

    // Cosine benchmarks: 1t0 single and 1t1 double precision for cosine type t.
    cosineRow(110, nullptr, 1),
    cosineRow(111, nullptr, 1),
    cosineRow(120, nullptr, 2),
    cosineRow(121, nullptr, 2),
    cosineRow(130, nullptr, 3),
    cosineRow(131, nullptr, 3),
    cosineRow(140, nullptr, 4),
    cosineRow(141, nullptr, 4),

    // User-defined benchmark ("-benchmark_spekt"): number 200 + precision, one function for all.
    userRow(200, sampleUserBenchmark),  // single
    userRow(201, sampleUserBenchmark),  // double
    userRow(202, sampleUserBenchmark),  // half

    // Sweep benchmarks.
    plainRow(1000, nullptr),  // C2C 1-D single, every length 2 to 4096
    plainRow(1001, nullptr),  // C2C 1-D double, every length 2 to 4096
    plainRow(1002, nullptr),  // C2C 1-D half, every length 2 to 4096
    plainRow(1003, nullptr),  // C2C multidimensional single, cubes 2 to 512
};

}  // namespace

const SampleRow* sampleRows(size_t* count) {
    *count = sizeof(kSamples) / sizeof(kSamples[0]);
    return kSamples;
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
