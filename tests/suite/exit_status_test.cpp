// A process keeps only the low 8 bits of its exit status; no failure may read as success.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

TEST(ExitStatus, FailuresNeverReadAsSuccess) {
    struct Case {
        uint32_t result;
        int status;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {4049, 4049}, {256, 1}, {4096, 1}, {0xFFFFFF00u, 1}};
    for (const Case& c : cases) {
        int status = exitStatusOf(c.result);
        EXPECT_EQ(status, c.status) << c.result;
        EXPECT_EQ(status & 0xff ? 1 : 0, c.result != 0 ? 1 : 0) << c.result;
    }
}

}  // namespace
