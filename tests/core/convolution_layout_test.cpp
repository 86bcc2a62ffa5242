// The slots of a symmetric matrix kernel: every unordered pair of components has a slot of its
// own, (i, j) and (j, i) share it, and the slots fill 0 .. F(F+1)/2 - 1 without gaps.
#include <gtest/gtest.h>

#include <set>

#include "core/convolution_layout.h"

using spekt::internal::kernelSlotCount;
using spekt::internal::kernelSlotOf;

TEST(ConvolutionLayout, SymmetricSlotsAreOnePerPair) {
    for (uint64_t F = 2; F <= 6; F++) {
        std::set<uint64_t> slots;
        for (uint64_t j = 0; j < F; j++)
            for (uint64_t i = 0; i < F; i++) {
                EXPECT_EQ(kernelSlotOf(j, i, F, true), kernelSlotOf(i, j, F, true)) << F;
                if (i >= j) slots.insert(kernelSlotOf(j, i, F, true));
            }
        EXPECT_EQ(slots.size(), kernelSlotCount(F, 1, true)) << F;
        EXPECT_EQ(*slots.rbegin(), kernelSlotCount(F, 1, true) - 1) << F;
    }
}

TEST(ConvolutionLayout, FullMatrixAndSingleComponentSlots) {
    EXPECT_EQ(kernelSlotOf(2, 1, 3, false), 7u);
    EXPECT_EQ(kernelSlotCount(3, 1, false), 9u);
    EXPECT_EQ(kernelSlotCount(1, 2, false), 2u);  // one kernel per component
}
