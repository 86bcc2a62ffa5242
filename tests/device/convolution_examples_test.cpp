// The convolution examples 50 to 52 on sizes small enough to read: the lines they print, as the
// samples print them, from the same code with the axis lengths chosen here.
#include <gtest/gtest.h>

#include <string>

#include "common/sample_session.h"
#include "sample_convolution.h"

namespace {

struct ExampleCase {
    const char* name;
    uint64_t number;
    // Axis lengths handed to the example; unused axes are 1.
    uint64_t lengths[3];
    const char* expected;
};

#define HEADER_50 "50 - Spekt convolution example with identitiy kernel\n"
#define HEADER_51 "51 - Spekt zeropadding convolution example with identitiy kernel\n"
#define HEADER_52 "52 - Spekt batched convolution example with identitiy kernel\n"
#define MEMORY "Total memory needed for kernel: 0 MB\nTotal memory needed for buffer: 0 MB\n"
#define PAIRS_8 "-3.500000 -1.500000 -2.500000 -0.500000 -1.500000 0.500000 -0.500000 1.500000 " \
                "0.500000 -1.500000 1.500000 -0.500000 2.500000 0.500000 3.500000 1.500000 \n"
#define COLUMNS_2 "0.000000 1.000000 \n"
#define QUARTER_4 COLUMNS_2 COLUMNS_2 COLUMNS_2 COLUMNS_2
// Two printed lines of four equal values, the 4 x 2 plane of example 52. The argument must be a
// string literal, because the pieces are joined by literal concatenation.
#define ROWS_2(v) v " " v " " v " " v " \n" v " " v " " v " " v " \n"

// The whole output is compared, so spaces before line ends and blank lines count. In the batched
// case each kernel and coordinate has a constant of its own: 1 and 2 for kernel 0, 3 and 4 for
// kernel 1.
const ExampleCase kExamples[] = {
    {"IdentityLine8", 50, {8, 1, 1},
     HEADER_50 MEMORY "\ncoordinate: 0\n\n" PAIRS_8 "\ncoordinate: 1\n\n" PAIRS_8 "\ncoordinate: 2\n\n" PAIRS_8},
    {"ZeroRegionsVolume4", 51, {4, 4, 4},
     HEADER_51 MEMORY "\ncoordinate: 0\n\n" QUARTER_4 "\ncoordinate: 1\n\n" QUARTER_4 "\ncoordinate: 2\n\n" QUARTER_4},
    {"BatchedPlane4x2", 52, {4, 2, 1},
     HEADER_52 MEMORY "\nKernel id: 0\n\n\ncoordinate: 0\n\n" ROWS_2("1.000000") "\ncoordinate: 1\n\n"
     ROWS_2("2.000000") "\nKernel id: 1\n\n\ncoordinate: 0\n\n" ROWS_2("3.000000") "\ncoordinate: 1\n\n"
     ROWS_2("4.000000")},
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

// The sign of a value that rounds to zero is not part of what the examples print.
std::string withUnsignedZeros(std::string text) {
    // Erasing the minus leaves "0.000000" at the same position, so searching on from there cannot
    // find the same place twice. A value such as -0.500000 does not match and keeps its sign.
    for (size_t at = text.find("-0.000000"); at != std::string::npos; at = text.find("-0.000000", at))
        text.erase(at, 1);
    return text;
}

class ConvolutionExamples : public SampleSessionTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(ConvolutionExamples, PrintTheirLines) {
    SampleSessionTest::SetUp();
    // A skip raised inside SetUp leaves only that function, so the body has to stop by itself.
    if (IsSkipped()) return;
    const ExampleCase& c = GetParam();
    testing::internal::CaptureStdout();
    ResultCode result = runConvolutionExample(&session, 0, nullptr, c.number, c.lengths);
    // The capture ends before the result is checked; an assertion that returned earlier would
    // leave stdout redirected.
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, kResultSuccess);
    EXPECT_EQ(withUnsignedZeros(printed), c.expected);
}

// The names in the table become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Examples, ConvolutionExamples, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

}  // namespace
