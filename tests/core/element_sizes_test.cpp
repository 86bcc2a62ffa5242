// Bytes of one element per memory type code.
#include <gtest/gtest.h>

#include "core/element_sizes.h"

using namespace spekt::internal;

namespace {

TEST(ElementSizes, BytesOfMemoryTypes) {
    EXPECT_EQ(elementBytesOfType(3), 4u);    // half2
    EXPECT_EQ(elementBytesOfType(12), 4u);   // float
    EXPECT_EQ(elementBytesOfType(13), 8u);   // float2
    EXPECT_EQ(elementBytesOfType(23), 16u);  // double2
    EXPECT_EQ(elementBytesOfType(33), 32u);  // double-double complex
    EXPECT_EQ(elementBytesOfType(2), 2u);    // half
}

}  // namespace
