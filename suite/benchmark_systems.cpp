/*
 * Builds the ordered lists of 1-D, 2-D and 3-D transform sizes that the benchmark samples time.
 * Each public function starts with an empty list, adds the warm-up first and then appends fixed
 * shapes or generated ladders, so reordering the pushes changes which system goes unscored. Every
 * entry is made by systemOf, which derives the dimension count from the lengths. The 1-D lists
 * compute a batch from the caller's budget, while the others use a batch of 1.
 */
#include "benchmark_systems.h"

#include <cstddef>

namespace {

struct Shape {
    uint64_t x, y, z;
};

constexpr uint64_t kSweepWarmUp = 4096;
constexpr uint64_t kSweepLast = 4096;
constexpr uint64_t kLargestCube = 512;

// The highest axis longer than 1 sets the dimension count, so 720x480x1 gives 2 and 4096x1x1 gives
// 1. A shorter axis below it still counts: 8x1x4 would be 3-D.
BenchmarkSystem systemOf(uint64_t x, uint64_t y, uint64_t z, uint64_t batch) {
    uint64_t dimensions = z > 1 ? 3 : (y > 1 ? 2 : 1);
    return {{x, y, z}, dimensions, batch};
}

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count to update. Row order is kept, which makes a table's first row the warm-up when the list is
// still empty.
template <size_t N>
void append(BenchmarkList* list, const Shape (&shapes)[N]) {
    for (const Shape& s : shapes) list->push_back(systemOf(s.x, s.y, s.z, 1));
}

// 2^k x 2^k and 2^(k+1) x 2^k for k = first to last: 64x64, 128x64, 128x128, ...
void appendSquareLadder(BenchmarkList* list, int first, int last) {
    for (int k = first; k <= last; k++) {
        list->push_back(systemOf(1ull << k, 1ull << k, 1, 1));
        // 2ull << k is 2^(k+1), so the last step of table A, k = 13, adds 16384x8192.
        list->push_back(systemOf(2ull << k, 1ull << k, 1, 1));
    }
}

// 16x16x16, 32x16x16, 32x32x16, 32x32x32, ...: each step doubles the next axis in turn, `count`
// systems in all (16 reach 512x512x512).
void appendCubeLadder(BenchmarkList* list, int count) {
    uint64_t length[3] = {16, 16, 16};
    for (int i = 0; i < count; i++) {
        list->push_back(systemOf(length[0], length[1], length[2], 1));
        // The doubling follows the push, so 16 systems show the effect of 15 doublings, five per
        // axis: 16 * 2^5 = 512.
        length[i % 3] *= 2;
    }
}

// For 10 the power climbs through 1, 2, 4 and 8 and stops because 16 is too large. A value of 0
// gives 1, which keeps sweepBatch from returning 0.
uint64_t largestPowerOfTwoAtMost(uint64_t value) {
    uint64_t power = 1;
    while (power * 2 <= value) power *= 2;
    return power;
}

// A budget of 1000 with n = 3 gives 333, rounded down to a batch of 256; a budget below n divides
// to 0 and still yields 1.
uint64_t sweepBatch(uint64_t budget, uint64_t n) { return largestPowerOfTwoAtMost(budget / n); }

constexpr int kFullCubeLadder = 16;  // 16x16x16 to 512x512x512

const Shape kTableAVideo[] = {{1024, 1024, 1}, {720, 480, 1},   {1280, 720, 1},  {1920, 1080, 1},
                              {2560, 1440, 1}, {3840, 2160, 1}, {7680, 4320, 1}};

// The first 1024x1024 is the warm-up and the second is the scored entry, so the repetition has to
// stay.
const Shape kTableB[] = {{1024, 1024, 1}, {64, 64, 1},       {256, 256, 1},    {1024, 256, 1},   {512, 512, 1},
                         {1024, 1024, 1}, {4096, 256, 1},    {2048, 1024, 1},  {4096, 2048, 1},  {4096, 4096, 1},
                         {720, 480, 1},   {1280, 720, 1},    {1920, 1080, 1},  {2560, 1440, 1},  {3840, 2160, 1},
                         {32, 32, 32},    {64, 64, 64},      {256, 256, 32},   {1024, 256, 32},  {256, 256, 256},
                         {2048, 1024, 8}, {512, 512, 128},   {2048, 256, 256}, {4096, 512, 8}};

// Primes from 17 up: Rader's algorithm, or Bluestein's where Rader does not fit.
const uint64_t kTableCPrimes[] = {17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};
const uint64_t kTableCLargePrimes[] = {179,  283,  419,  547,  661,  811,  947, 1087,
                                       1229, 1381, 1523, 2909, 4241, 6841, 7727};

const Shape kTableD[] = {{512, 256, 1},   {720, 480, 1},    {1280, 720, 1},   {300, 300, 1},   {300, 300, 300},
                         {500, 500, 1},   {500, 500, 500},  {700, 700, 1},    {700, 700, 100}, {64, 64, 1},
                         {128, 64, 1},    {128, 128, 1},    {256, 128, 1},    {256, 256, 1},   {512, 256, 1},
                         {512, 512, 1},   {1024, 512, 1},   {1024, 1024, 1},  {2048, 1024, 1}, {4096, 1024, 1}};

const Shape kTableE[] = {{512, 256, 1},  {720, 480, 1},    {300, 300, 1},  {300, 300, 300}, {500, 500, 1},
                         {500, 500, 100}, {700, 700, 100}, {64, 64, 1},    {128, 64, 1},    {128, 128, 1},
                         {256, 128, 1},  {256, 256, 1},    {512, 256, 1},  {512, 512, 1},   {1024, 512, 1},
                         {2048, 512, 1}, {4096, 512, 1}};

}  // namespace

BenchmarkList powerOfTwoSystems(uint64_t warmUp, uint64_t lastExponent, uint64_t budget) {
    BenchmarkList list;
    // warmUp is a divisor here and must not be 0.
    list.push_back(systemOf(warmUp, 1, 1, budget / warmUp > 1 ? budget / warmUp : 1));
    for (uint64_t p = 1; p <= lastExponent; p++) {
        // The first length is 8, for p = 1. Exponents above 61 would shift the only set bit out
        // and leave n, a divisor on the next line, at 0.
        uint64_t n = 4ull << p;
        list.push_back(systemOf(n, 1, 1, budget / n > 1 ? budget / n : 1));
    }
    return list;
}

BenchmarkList sweepSystems(uint64_t budget) {
    BenchmarkList list;
    list.push_back(systemOf(kSweepWarmUp, 1, 1, sweepBatch(budget, kSweepWarmUp)));
    // The last round repeats the warm-up length 4096, this time as a scored system.
    for (uint64_t n = 2; n <= kSweepLast; n++) list.push_back(systemOf(n, 1, 1, sweepBatch(budget, n)));
    return list;
}

BenchmarkList cubeSystems() {
    BenchmarkList list;
    list.push_back(systemOf(kLargestCube, kLargestCube, kLargestCube, 1));
    for (uint64_t n = 2; n <= kLargestCube; n++) list.push_back(systemOf(n, n, n, 1));
    return list;
}

BenchmarkList tableASystems() {
    BenchmarkList list;
    append(&list, kTableAVideo);
    appendSquareLadder(&list, 6, 13);
    appendCubeLadder(&list, kFullCubeLadder);
    return list;
}

BenchmarkList tableBSystems() {
    BenchmarkList list;
    append(&list, kTableB);
    return list;
}

BenchmarkList tableCSystems() {
    BenchmarkList list;
    list.push_back(systemOf(1024, 1024, 1, 1));
    for (uint64_t p : kTableCPrimes) list.push_back(systemOf(p, p, 1, 1));
    // Only the small primes are cubed: 97 cubed is 912,673 values, while 7727 cubed would exceed
    // 4.6e11.
    for (uint64_t p : kTableCPrimes) list.push_back(systemOf(p, p, p, 1));
    for (uint64_t p : kTableCLargePrimes) list.push_back(systemOf(p, p, 1, 1));
    return list;
}

BenchmarkList tableDSystems() {
    BenchmarkList list;
    append(&list, kTableD);
    appendCubeLadder(&list, kFullCubeLadder);
    return list;
}

BenchmarkList tableESystems() {
    BenchmarkList list;
    append(&list, kTableE);
    appendCubeLadder(&list, kFullCubeLadder - 1);  // up to 512x512x256
    return list;
}
