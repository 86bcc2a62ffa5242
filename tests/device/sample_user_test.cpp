// The user-defined benchmark: sizes, image file names, and its image files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/sample_session.h"
#include "common/scratch_directory.h"
#include "sample_user.h"

namespace {

// Value initialisation zeroes every field not set here, so a test switches on only the options it
// is about.
UserSystemParams userSystem(uint64_t x, uint64_t y, uint64_t z) {
    UserSystemParams p{};
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.B = 1;
    p.N = 1;
    return p;
}

TEST(UserBenchmark, BufferBytesByKind) {
    UserSystemParams p = userSystem(1024, 1, 1);
    // 1024 complex points take 8 bytes each by default (8192), 16 with P = 1 (16384) and 4 with P
    // = 2 (4096).
    EXPECT_EQ(userBufferBytes(&p), 8192u);
    p.P = 1;
    EXPECT_EQ(userBufferBytes(&p), 16384u);
    p.P = 2;
    EXPECT_EQ(userBufferBytes(&p), 4096u);
    // Assigning a new system also puts P back to 0, so the sizes below count 4-byte reals.
    p = userSystem(1000, 3, 1);
    p.R2C = 1;
    // The real-to-complex row is padded from 1000 to 1002 reals, room for 1000 / 2 + 1 = 501
    // complex values: 4 * 1002 * 3 = 12024 bytes. The DCT below has no padding and needs 12000.
    EXPECT_EQ(userBufferBytes(&p), 4u * 1002 * 3);
    p.R2C = 0;
    p.DCT = 2;
    EXPECT_EQ(userBufferBytes(&p), 4u * 1000 * 3);
}

TEST(UserBenchmark, ImageFileNameEncodesTheSystem) {
    UserSystemParams p = userSystem(64, 2, 3);
    p.P = 1;
    p.B = 4;
    p.N = 10;
    p.DCT = 2;
    char name[256];
    ASSERT_TRUE(userImageFileName(&p, name, sizeof(name)));
    EXPECT_STREQ(name, "Spekt_binary_X64_Y2_Z3_P1_B4_N10_R2C0_DCT2_ver10304");
    // Ten characters cannot hold the name, and the function must say so rather than pass off a cut
    // name as a good one.
    EXPECT_FALSE(userImageFileName(&p, name, 10));
}

TEST(UserBenchmark, DimensionCountKeepsALoneZ) {
    UserSystemParams one = userSystem(64, 1, 1), two = userSystem(64, 8, 1), three = userSystem(64, 8, 8),
                     gap = userSystem(64, 1, 8);
    EXPECT_EQ(userDimensionCount(&one), 1u);
    EXPECT_EQ(userDimensionCount(&two), 2u);
    EXPECT_EQ(userDimensionCount(&three), 3u);
    EXPECT_EQ(userDimensionCount(&gap), 3u) << "axis 1 of length 1 is omitted, Z is transformed";
}

// Runs the benchmark inside a fresh directory, where its image files go.
class UserBenchmarkFiles : public SampleSessionTest {
protected:
    void SetUp() override {
        SampleSessionTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        ASSERT_TRUE(scratch.ready());
    }
    // Fills `out` whatever the result code is, so a failing run can still be shown or searched.
    ResultCode run(const UserSystemParams& p, std::string* out) {
        testing::internal::CaptureStdout();
        ResultCode r = sampleUserBenchmark(&session, 0, nullptr, &p);
        *out = testing::internal::GetCapturedStdout();
        return r;
    }

    // GoogleTest builds a new fixture for each test, so no test finds an image file left by
    // another.
    ScratchDirectory scratch;
};

TEST_F(UserBenchmarkFiles, LoadWithoutFileReturns1011) {
    UserSystemParams p = userSystem(64, 1, 1);
    p.load = 1;
    std::string out;
    EXPECT_EQ(run(p, &out), kResultImageFileMissing);
}

TEST_F(UserBenchmarkFiles, SaveThenLoad) {
    UserSystemParams p = userSystem(64, 4, 1);
    p.save = 1;
    std::string out;
    ASSERT_EQ(run(p, &out), kResultSuccess) << out;
    // 64 * 4 points of 8 bytes are 2048 bytes, which print as 0 MB.
    EXPECT_EQ(out.rfind("Spekt System: 64x4x1 Batch: 1 Buffer: 0 MB avg_time_per_step: ", 0), 0u) << out;
    EXPECT_NE(out.find(" real bandwidth: "), std::string::npos) << out;
    char name[256];
    ASSERT_TRUE(userImageFileName(&p, name, sizeof(name)));
    struct stat info;
    ASSERT_EQ(stat(name, &info), 0);
    EXPECT_GT(info.st_size, 40);

    // Loads the file the run above left behind, so the order of the two runs matters.
    p.save = 0;
    p.load = 1;
    EXPECT_EQ(run(p, &out), kResultSuccess) << out;
    p.save = 1;  // both: the first run loads and saves
    EXPECT_EQ(run(p, &out), kResultSaveAndLoadImage);
}

// -P 3 runs the double-double benchmark to the end and saves under its own image name.
TEST_F(UserBenchmarkFiles, DoubleDoubleRunsAndSavesItsOwnImage) {
    UserSystemParams p = userSystem(64, 1, 1);
    p.P = 3;
    p.save = 1;
    std::string out;
    ASSERT_EQ(run(p, &out), kResultSuccess) << out;
    EXPECT_EQ(out.rfind("Spekt System: 64x1x1 Batch: 1 ", 0), 0u) << out;
    char name[256], singleName[256];
    ASSERT_TRUE(userImageFileName(&p, name, sizeof(name)));
    // Only P changes between the two names, so a difference can come from the precision alone.
    p.P = 0;
    ASSERT_TRUE(userImageFileName(&p, singleName, sizeof(singleName)));
    EXPECT_STRNE(name, singleName);
    struct stat info;
    EXPECT_EQ(stat(name, &info), 0) << name;
}

TEST_F(UserBenchmarkFiles, UnwritableImageFileIsReportedWithItsPath) {
    UserSystemParams p = userSystem(64, 1, 1);
    p.save = 1;
    char name[256];
    ASSERT_TRUE(userImageFileName(&p, name, sizeof(name)));
    // A directory of that name blocks the write even for root, whom permission bits would not
    // stop.
    ASSERT_EQ(mkdir(name, 0700), 0);  // a directory where the file should go
    std::string out;
    EXPECT_EQ(run(p, &out), kResultImageFileNotWritten);
    EXPECT_NE(out.find(name), std::string::npos) << out;
}

}  // namespace
