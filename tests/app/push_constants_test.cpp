// The push-constant block the dispatch writes for one kernel, on a hand-made record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/dispatch.h"

using namespace spekt::internal;

namespace {

// Fills a zeroed record by hand, writes its push constants with narrow and then with wide
// indexing, and checks values and byte counts. Both passes share the record, so word size alone
// separates 3 × 4 = 12 bytes from 3 × 8 = 24.
TEST(PushConstants, WrittenInDeclarationOrder) {
    std::unique_ptr<AxisUpload, void (*)(void*)> u(static_cast<AxisUpload*>(calloc(1, sizeof(AxisUpload))), free);
    KernelGenState& st = u->state;
    st.useWorkGroupShift[1] = 1;
    st.useInputOffset = 1;
    st.useOutputOffset = 1;
    st.inputBufferType = 13;   // float2: 8 bytes
    st.outputBufferType = 23;  // double2: 16 bytes
    // Both offsets are set in bytes: 80 / 8 and 160 / 16 each give 10 elements.
    u->boundInputOffset = 80;
    u->boundOutputOffset = 160;
    // The flag at index 1 selects the 7; the two zeros take no word in the block.
    const uint64_t shift[3] = {0, 7, 0};
    uint8_t block[48];
    ASSERT_EQ(writePushConstants(u.get(), shift, block), 12u);
    EXPECT_EQ(pushConstantBlockBytes(u.get()), 12u);
    uint32_t narrow[3];
    memcpy(narrow, block, sizeof(narrow));
    EXPECT_EQ(narrow[0], 7u);
    EXPECT_EQ(narrow[1], 10u);  // offsets go in elements
    EXPECT_EQ(narrow[2], 10u);

    st.wideIndexing = 1;
    ASSERT_EQ(writePushConstants(u.get(), shift, block), 24u);
    EXPECT_EQ(pushConstantBlockBytes(u.get()), 24u);
    uint64_t wide[3];
    memcpy(wide, block, sizeof(wide));
    EXPECT_EQ(wide[0], 7u);
    EXPECT_EQ(wide[1], 10u);
    EXPECT_EQ(wide[2], 10u);
}

}  // namespace
