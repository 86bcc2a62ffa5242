// The program on a Bluestein axis that PoCL runs as one work-group of some thousand work items
// (21269 padded to 42875 points, 2859 items; 39829 padded to 80000): without the enlarged
// driver thread stacks it died with SIGSEGV. Long, because the first build of such a kernel
// takes minutes on PoCL.
#include <gtest/gtest.h>

#include <string>

#include "suite/program_runner.h"

namespace {

TEST(ThreadStacks, LargeOneKernelBluesteinGroupsRunInTheProgram) {
    for (const char* length : {"21269", "39829"}) {
        ScratchFolder folder;
        ProgramRun run = runProgram({"-benchmark_spekt", "-X", length, "-N", "1", "-save"}, folder.path());
        EXPECT_EQ(run.status, 0) << length;
        EXPECT_EQ(run.out.rfind(std::string("Spekt System: ") + length + "x1x1 Batch: 1 ", 0), 0u) << run.out;
    }
}

}  // namespace
