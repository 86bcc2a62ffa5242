/*
 * Builds the precision tests' system lists from constant tables of lengths, power ranges and
 * shapes. Small helpers gather 1-D lengths in a plain vector or append finished systems to a list,
 * and systemOf derives the dimension count. The double and half lists filter the power-of-two
 * list, and the real list includes it whole. The radix, real and cosine lists draw on shared
 * tables, so editing one table can change several lists at once.
 */
#include "precision_systems.h"

#include <cstddef>
#include <iterator>

namespace {

// An exclusive limit: the double list keeps systems strictly below 2^27 elements, which drops 8 x
// 2^24, 16384 x 8192 and 512^3.
constexpr uint64_t kLargestPrecisionElements = 1ull << 27;
constexpr uint64_t kLargestHalfLength = 1ull << 24;
constexpr uint64_t kLargestEightByL = 1ull << 21;  // 8 x L up to 2^24 elements

// Every radix from 3 to 13 and their products, none a power of two, then odd lengths with
// Rader primes from 17 on.
const uint64_t kSmallLengths[] = {3,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 17, 19, 21, 23, 25, 27,
                                  29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61,
                                  63, 65, 67, 69, 71, 73, 75, 77, 79, 81, 83, 85, 87, 89, 97};
constexpr uint64_t kLargestCubeSide = 81;  // 3-D and 4-D cubes of the small lengths up to here
const uint64_t kCubeOnlyLengths[] = {121, 125, 143, 169, 243};

// Composite lengths of small primes, Rader primes (137, 191, 383, 509, 1213), a composite with a
// Rader factor (4097 = 17 * 241), and lengths long enough for two kernels.
const uint64_t kMediumLengths[] = {121,  125,  137,  143,  169,  191,  243,  286,   343,   383,   429,   509,   572,
                                   625,  720,  1001, 1080, 1213, 1287, 1400, 1440,  1920,  2187,  2560,  3000,  4000,
                                   4097, 5000, 6000, 7000, 9000, 10000, 12000, 15000, 20000, 30000, 38400};
// Primes near and above the Rader bound (Bluestein), and primes long enough for three kernels.
const uint64_t kLargePrimes[] = {15319, 21269, 27283, 39829, 52733, 2000083, 4000067, 8003869};

// Powers base^first to base^last, both ends included: {5, 5, 9} stands for 3125 up to 1953125.
struct PowerRange {
    uint64_t base;
    int first, last;
};
const PowerRange kPrimePowers[] = {{3, 10, 15}, {5, 5, 9}, {7, 4, 8}, {11, 3, 6}, {13, 3, 6}};
const PowerRange kCosinePrimePowers[] = {{3, 10, 12}, {5, 5, 7}, {7, 4, 6}, {11, 3, 4}, {13, 3, 4}};

struct Shape {
    uint64_t length[4];
};
const Shape kVideoSizes[] = {{{720, 480, 1, 1}},   {{1280, 720, 1, 1}},  {{1920, 1080, 1, 1}},
                             {{2560, 1440, 1, 1}}, {{3840, 2160, 1, 1}}, {{7680, 4320, 1, 1}}};
// Mixed 4-D systems; the last three have one axis of 20000 (two kernels).
const Shape kMixed4D[] = {{{3, 5, 7, 9}},        {{5, 3, 7, 9}},         {{9, 7, 5, 3}},        {{23, 25, 27, 29}},
                          {{25, 23, 27, 29}},    {{29, 27, 25, 23}},     {{123, 25, 127, 129}}, {{125, 123, 27, 129}},
                          {{129, 127, 125, 23}}, {{20000, 2, 3, 3}},     {{3, 20000, 2, 3}},    {{3, 2, 3, 20000}}};
// Counts the leading entries of kMixed4D, so the long-axis shapes must stay last and this number
// must follow when a shape is added before them.
constexpr size_t kMixed4DWithoutLongAxis = 9;

// Cosine lengths from 2 to 66, then as in list R.
const uint64_t kCosineSmallLengths[] = {2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 21,
                                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38,
                                        39, 41, 42, 44, 45, 46, 49, 52, 55, 56, 58, 60, 64, 65, 66};
constexpr uint64_t kLargestCosine4DSide = 35;
const uint64_t kCosineLargePrimes[] = {15319, 21269, 27283};

// The last axis longer than 1 sets the dimension count, so the all-ones system is 1-D. An inner
// axis of 1 still counts: 5 x 1 x 7 x 1 would be 3-D.
PrecisionSystem systemOf(uint64_t x, uint64_t y, uint64_t z, uint64_t w) {
    uint64_t dimensions = w > 1 ? 4 : (z > 1 ? 3 : (y > 1 ? 2 : 1));
    return {{x, y, z, w}, dimensions};
}

void appendLengths(PrecisionList* list, const std::vector<uint64_t>& lengths) {
    for (uint64_t l : lengths) list->push_back(systemOf(l, 1, 1, 1));
}

// Takes a half-open range so that a caller can pass just the front of a table, as the cosine list
// does with kMixed4D.
void appendShapes(PrecisionList* list, const Shape* first, const Shape* end) {
    for (const Shape* s = first; s != end; s++)
        list->push_back(systemOf(s->length[0], s->length[1], s->length[2], s->length[3]));
}

template <size_t N>
void addAll(std::vector<uint64_t>* lengths, const uint64_t (&values)[N]) {
    lengths->insert(lengths->end(), values, values + N);
}

template <size_t N>
void addPowers(std::vector<uint64_t>* lengths, const PowerRange (&ranges)[N]) {
    for (const PowerRange& r : ranges) {
        // Runs through the powers from base^1 on and stores none below `first`: for {7, 4, 8} it
        // passes 7, 49 and 343, and 2401 is the first one stored.
        uint64_t value = 1;
        for (int k = 1; k <= r.last; k++) {
            value *= r.base;
            if (k >= r.first) lengths->push_back(value);
        }
    }
}

// The 1-D lengths of list R.
std::vector<uint64_t> radixLengths() {
    std::vector<uint64_t> lengths;
    addAll(&lengths, kSmallLengths);
    addAll(&lengths, kMediumLengths);
    addAll(&lengths, kLargePrimes);
    addPowers(&lengths, kPrimePowers);
    return lengths;
}

// Cubes of the `sides` up to `largestSide` in `dimensions` (3 or 4).
template <size_t N>
void appendCubes(PrecisionList* list, const uint64_t (&sides)[N], uint64_t largestSide, int dimensions) {
    for (uint64_t l : sides)
        if (l <= largestSide) list->push_back(systemOf(l, l, l, dimensions == 4 ? l : 1));
}

// The side limit keeps the largest cube at 81^4 = 43046721 elements, below 2^27.
void appendRadix4D(PrecisionList* list) {
    appendCubes(list, kSmallLengths, kLargestCubeSide, 4);
    appendShapes(list, std::begin(kMixed4D), std::end(kMixed4D));
}

}  // namespace

uint64_t precisionElements(const PrecisionSystem& s) {
    return s.length[0] * s.length[1] * s.length[2] * s.length[3];
}

PrecisionList powerOfTwoPrecisionSystems() {
    PrecisionList list;
    for (int k = 5; k <= 26; k++) list.push_back(systemOf(1ull << k, 1, 1, 1));
    for (int k = 3; k <= 24; k++) list.push_back(systemOf(8, 1ull << k, 1, 1));
    for (int k = 3; k <= 13; k++) list.push_back(systemOf(1ull << k, 1ull << k, 1, 1));
    // 2^14 x 2^13 reaches 2^27 elements, the same top size as the longest 8 x L and the largest
    // cube; a square of 2^14 would have 2^28.
    list.push_back(systemOf(16384, 8192, 1, 1));
    for (int k = 3; k <= 9; k++) list.push_back(systemOf(1ull << k, 1ull << k, 1ull << k, 1));
    return list;
}

PrecisionList powerOfTwoPrecisionSystemsDouble() {
    PrecisionList list;
    for (const PrecisionSystem& s : powerOfTwoPrecisionSystems())
        if (precisionElements(s) < kLargestPrecisionElements) list.push_back(s);
    return list;
}

PrecisionList powerOfTwoPrecisionSystemsHalf() {
    PrecisionList list;
    // Limits 1-D lengths alone: 2^25 and 2^26 go, while 8 x 2^24 stays.
    for (const PrecisionSystem& s : powerOfTwoPrecisionSystems())
        if (s.dimensions > 1 || s.length[0] <= kLargestHalfLength) list.push_back(s);
    return list;
}

PrecisionList radixPrecisionSystems() {
    PrecisionList list;
    std::vector<uint64_t> lengths = radixLengths();
    appendLengths(&list, lengths);
    // Longer lengths stay 1-D only: 3^13 = 1594323 also gets an 8 x L system, 3^14 = 4782969 does
    // not.
    for (uint64_t l : lengths)
        if (l <= kLargestEightByL) list.push_back(systemOf(8, l, 1, 1));
    appendShapes(&list, std::begin(kVideoSizes), std::end(kVideoSizes));
    appendCubes(&list, kSmallLengths, kLargestCubeSide, 3);
    for (uint64_t l : kCubeOnlyLengths) list.push_back(systemOf(l, l, l, 1));
    appendRadix4D(&list);
    return list;
}

PrecisionList realPrecisionSystems() {
    PrecisionList list;
    list.push_back(systemOf(1, 1, 1, 1));
    PrecisionList powers = powerOfTwoPrecisionSystems();
    list.insert(list.end(), powers.begin(), powers.end());
    appendShapes(&list, std::begin(kVideoSizes), std::end(kVideoSizes));
    // Odd and even lengths: the small and medium lengths of list R and twice the odd ones 9 to 49.
    std::vector<uint64_t> lengths;
    addAll(&lengths, kSmallLengths);
    addAll(&lengths, kMediumLengths);
    // Adds 18, 22, 26 and so on up to 98, each with a single factor of 2. None of them is in the
    // two tables, so no system is listed twice.
    for (uint64_t odd = 9; odd <= 49; odd += 2) lengths.push_back(2 * odd);
    appendLengths(&list, lengths);
    for (uint64_t l : lengths) list.push_back(systemOf(l, 8, 1, 1));
    appendRadix4D(&list);
    return list;
}

PrecisionList cosinePrecisionSystems() {
    PrecisionList list;
    std::vector<uint64_t> lengths;
    addAll(&lengths, kCosineSmallLengths);
    addAll(&lengths, kMediumLengths);
    // 64 is already a small cosine length, so the powers go on from 128 to 65536 without a repeat.
    for (int k = 7; k <= 16; k++) lengths.push_back(1ull << k);
    addAll(&lengths, kCosineLargePrimes);
    addPowers(&lengths, kCosinePrimePowers);
    appendLengths(&list, lengths);
    // Needs no length limit as in list R: the longest length here is 3^12 = 531441, below 2^21.
    for (uint64_t l : lengths) list.push_back(systemOf(8, l, 1, 1));
    appendShapes(&list, std::begin(kVideoSizes), std::end(kVideoSizes));
    // ~0ull lifts the side limit, so 3-D cubes go up to 66^3; in 4-D the limit of 35 allows at
    // most 35^4 = 1500625 elements.
    appendCubes(&list, kCosineSmallLengths, ~0ull, 3);
    appendCubes(&list, kCosineSmallLengths, kLargestCosine4DSide, 4);
    appendShapes(&list, std::begin(kMixed4D), std::begin(kMixed4D) + kMixed4DWithoutLongAxis);
    return list;
}
