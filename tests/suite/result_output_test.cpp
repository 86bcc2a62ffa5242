// Result lines go to the result file when it is on, then to standard output, with the same text.
#include <gtest/gtest.h>

#include <string>

#include "result_output.h"

namespace {

// Works on a file positioned at its end, as after writing, because ftell then equals the size. It
// moves the position and must be called before fclose.
std::string fileText(FILE* file) {
    std::string text;
    long size = ftell(file);
    rewind(file);
    text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (!text.empty() && fread(&text[0], 1, text.size(), file) != text.size()) text = "short read";
    return text;
}

TEST(ResultOutput, LineGoesToFileThenConsoleWhenOn) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    printResultLine(1, file, "System: %llux%d %0.3f ms\n", 1024ull, 7, 1.25);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "System: 1024x7 1.250 ms\n");
    // Comparing with the captured text, not a second literal, ties the two outputs together.
    EXPECT_EQ(fileText(file), console);
    fclose(file);
}

TEST(ResultOutput, FileIsLeftAloneWhenOff) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    // A valid file with the switch at 0 shows that the switch alone suppresses output; the later
    // calls reverse this with the switch on and a null file.
    printResultLine(0, file, "only console %d\n", 1);
    printResultFileOnly(0, file, "never %d\n", 2);
    printResultLine(1, nullptr, "console without file %d\n", 3);  // on, but no file open
    printResultFileOnly(1, nullptr, "nowhere %d\n", 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "only console 1\nconsole without file 3\n");
    EXPECT_EQ(fileText(file), "");
    fclose(file);
}

TEST(ResultOutput, FileOnlyLineSkipsTheConsole) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    printResultFileOnly(1, file, "bandwidth: %0.1f\n", 2.0);
    // An empty capture proves that the line went to the file alone.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fileText(file), "bandwidth: 2.0\n");
    fclose(file);
}

}  // namespace
