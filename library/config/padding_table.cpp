// Built-in Bluestein padding tables: threshold -> padded length, chosen by
// vendor (NVIDIA or any other) and by precision (single or any double).
#include "config/apply_configuration.h"
#include "config/config_constants.h"

#include <cstdlib>

namespace spekt::internal {


namespace {

// One row of a padding table. Bluestein's convolution for length n needs at least 2n - 1 points,
// so a row's paddedLength must reach that for its threshold: 17 needs 33 and gets 36.
struct PaddingPair {
    uint64_t threshold;
    uint64_t paddedLength;
};

// Thresholds rise strictly, but padded lengths may repeat, as 4900 does at 2305 and 2364. Keep the
// order when editing rows.
const PaddingPair kNvidiaDouble[] = {
    {17, 36},     {19, 40},     {23, 48},     {29, 64},     {34, 70},     {37, 80},     {41, 90},
    {46, 96},     {51, 104},    {53, 128},    {67, 144},    {73, 160},    {82, 256},    {129, 288},
    {145, 512},   {257, 625},   {314, 750},   {376, 756},   {379, 768},   {386, 1024},  {513, 1056},
    {529, 1200},  {601, 1225},  {614, 1250},  {626, 1296},  {649, 1331},  {667, 1440},  {721, 1456},
    {730, 1560},  {781, 2048},  {1025, 2187}, {1095, 2304}, {1153, 2688}, {1345, 2730}, {1366, 2925},
    {1464, 3000}, {1501, 4096}, {2049, 4368}, {2185, 4608}, {2305, 4900}, {2364, 4900}, {2451, 5184},
    {2593, 5625}, {2814, 5760}, {2881, 6000}, {3001, 6048}, {3026, 6144}, {3073, 6561}, {3282, 8192},
};

// A new row is due once the previous padding gets too short: 4563 serves lengths up to 2282,
// because 2 * 2282 - 1 = 4563, and so the next row starts at 2283.
const PaddingPair kNvidiaSingle[] = {
    {17, 36},     {19, 40},     {23, 48},     {29, 64},     {34, 70},     {37, 80},     {41, 96},
    {51, 104},    {53, 112},    {57, 120},    {61, 128},    {67, 144},    {73, 150},    {76, 160},
    {82, 256},    {129, 384},   {193, 512},   {257, 567},   {285, 625},   {314, 768},   {386, 832},
    {417, 1024},  {513, 1152},  {577, 1200},  {601, 1296},  {649, 1536},  {769, 2048},  {1025, 2187},
    {1095, 2304}, {1153, 2500}, {1251, 2592}, {1297, 2816}, {1409, 3072}, {1537, 4096}, {2049, 4368},
    {2185, 4563}, {2283, 4576}, {2289, 4608}, {2305, 5184}, {2593, 5625}, {2814, 5632}, {2817, 6000},
    {3001, 6144}, {3073, 6561}, {3282, 8192},
};

// Same row rule: 4992 serves lengths up to 2496, which need 4991 points, and 2497 needs 4993 and
// moves on to 5005.
const PaddingPair kOtherDouble[] = {
    {17, 36},     {19, 40},     {23, 56},     {29, 64},     {34, 70},     {37, 78},     {41, 81},
    {43, 90},     {46, 125},    {67, 150},    {76, 175},    {89, 189},    {97, 198},    {101, 243},
    {123, 256},   {129, 270},   {136, 512},   {257, 625},   {314, 640},   {321, 702},   {353, 750},
    {376, 756},   {379, 768},   {386, 875},   {439, 1024},  {513, 1296},  {649, 1300},  {651, 1323},
    {663, 1344},  {673, 1512},  {757, 1792},  {897, 2016},  {1009, 2048}, {1025, 2187}, {1095, 3136},
    {1569, 3159}, {1581, 3430}, {1717, 3584}, {1793, 4096}, {2049, 4224}, {2113, 4375}, {2189, 4480},
    {2241, 4704}, {2353, 4928}, {2465, 4992}, {2497, 5005}, {2504, 5103}, {2553, 5376}, {2689, 5632},
    {2817, 5824}, {2913, 6048}, {3026, 6144}, {3073, 6875}, {3439, 8192},
};

// Coarser steps than in the other tables: 23 goes straight to 64, enough for lengths up to 32 (63
// points), so 29 has no row of its own.
const PaddingPair kOtherSingle[] = {
    {17, 36},     {19, 42},     {23, 64},     {34, 81},     {43, 88},     {46, 125},    {67, 150},
    {76, 162},    {82, 175},    {89, 256},    {129, 512},   {257, 625},   {314, 768},   {386, 1024},
    {513, 1296},  {649, 2048},  {1025, 2187}, {1095, 2304}, {1153, 2500}, {1251, 2592}, {1297, 3072},
    {1537, 3125}, {1564, 3136}, {1569, 4096}, {2049, 4375}, {2189, 4608}, {2305, 5184}, {2593, 6561},
    {3282, 8192},
};

// Takes the row count from the array type, so it must be given the table itself; a plain pointer
// such as `rows` does not compile.
template <size_t N>
constexpr size_t rowsOf(const PaddingPair (&)[N]) {
    return N;
}

// Double used only for computing counts as well, and so does double-double; half precision falls
// to the single tables.
bool anyDouble(const TransformConfig& c) {
    return c.precisionDouble || c.precisionDoubleCompute || c.precisionDoubleDouble || c.precisionDoubleDoubleCompute;
}

}  // namespace

// Copies the chosen table into two parallel heap arrays of equal length, which the configuration
// then holds. The vendor id and precision flags must be final before the call, since they pick the
// table.
ResultCode buildPaddingTable(TransformApp* app) {
    TransformConfig& c = app->configuration;
    bool nvidia = c.vendorId == kVendorIdNvidia;
    const PaddingPair* rows = nullptr;
    size_t count = 0;
    if (nvidia && anyDouble(c)) {
        rows = kNvidiaDouble, count = rowsOf(kNvidiaDouble);
    } else if (nvidia) {
        rows = kNvidiaSingle, count = rowsOf(kNvidiaSingle);
    } else if (anyDouble(c)) {
        rows = kOtherDouble, count = rowsOf(kOtherDouble);
    } else {
        rows = kOtherSingle, count = rowsOf(kOtherSingle);
    }
    uint64_t* thresholds = static_cast<uint64_t*>(calloc(count, sizeof(uint64_t)));
    uint64_t* lengths = static_cast<uint64_t*>(calloc(count, sizeof(uint64_t)));
    // Either allocation may have failed alone; free accepts null, so both are released without
    // telling the cases apart.
    if (thresholds == nullptr || lengths == nullptr) {
        free(thresholds);
        free(lengths);
        return kResultAllocationFailed;
    }
    for (size_t i = 0; i < count; i++) {
        thresholds[i] = rows[i].threshold;
        lengths[i] = rows[i].paddedLength;
    }
    // The fields are set only once both arrays are complete, so a failed call leaves the
    // configuration as it was.
    c.paddingTableThresholds = thresholds;
    c.paddingTableLengths = lengths;
    c.paddingTableRows = count;
    return kResultSuccess;
}

}  // namespace spekt::internal
