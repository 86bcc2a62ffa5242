// The precision tests on CI-sized parts of their lists, through the same template as the samples:
// every error must be within the device tests' bound, and a failing system is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_bound.h"
#include "common/sample_session.h"
#include "sample_inputs.h"
#include "sample_precision.h"
#include "suite_result_codes.h"

namespace {

constexpr uint64_t kCiElements = 512;       // the systems of a list that CI runs
constexpr uint64_t kTooManyDimensions = 5;  // refused by the library with 7, whatever it supports

// Keeps the list's order and the systems of exactly 512 elements, since the comparison is
// inclusive.
PrecisionList ciPart(const PrecisionList& list) {
    PrecisionList part;
    for (const PrecisionSystem& s : list)
        if (precisionElements(s) <= kCiElements) part.push_back(s);
    return part;
}

// Anything that is neither double nor half is judged as single, so a new precision constant would
// silently get the single-precision bound until it has its own branch here.
StoredPrecision storedPrecision(uint64_t precision) {
    if (precision == kSampleDouble) return StoredPrecision::Double;
    if (precision == kSampleHalf) return StoredPrecision::Half;
    return StoredPrecision::Single;
}

// Counts newline characters, so a last line without one is not counted; the comparison adds 0 or 1
// for each character.
size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

class PrecisionTemplate : public SampleSessionTest {
protected:

    // Sizes the results before the call, because the template writes them through a bare pointer:
    // one entry for each line a system prints, so a member with several lines per system needs
    // more entries than there are systems. Captured output is kept in `printed`, for the failure
    // messages and the text checks.
    ResultCode run(uint64_t number, const PrecisionMember& member, const PrecisionList& systems) {
        results.assign(systems.size() * precisionLinesPerSystem(member), PrecisionResult{});
        for (PrecisionResult& r : results) r.code = ~0u;  // marks a line that did not run
        testing::internal::CaptureStdout();
        ResultCode code =
            runPrecisionSystems(&session, {0, nullptr}, {number, &member}, systems.data(), systems.size(), results.data());
        printed = testing::internal::GetCapturedStdout();
        return code;
    }

    // Every system ran, printed its line and stayed within the bound of its precision.
    void expectWithinBound(uint64_t number, const PrecisionMember& member) {
        PrecisionList systems = ciPart(member.systems());
        // Keeps the loop below from passing on an empty or shrunken list.
        ASSERT_GE(systems.size(), 10u) << "1-D, 2-D and 3-D systems";
        ASSERT_EQ(run(number, member, systems), kResultSuccess) << printed;
        // One header line plus one line per system. This count, and the use of results[i] for
        // systems[i] below, hold only for members that print a single line per system.
        EXPECT_EQ(lineCount(printed), 1 + systems.size()) << printed;
        EXPECT_EQ(printed.rfind(std::to_string(number) + " - " + member.title + "\n", 0), 0u) << printed;
        for (size_t i = 0; i < systems.size(); i++) {
            uint64_t points = precisionElements(systems[i]);
            // The bound is worked out anew for each system from its own number of points and the
            // member's precision.
            double bound = transformErrorBound(storedPrecision(member.precision), points);
            EXPECT_EQ(results[i].code, kResultSuccess) << i;
            EXPECT_LE(results[i].measures.relativeL2, bound) << systems[i].length[0] << "x" << systems[i].length[1]
                                                             << "x" << systems[i].length[2];
            EXPECT_GT(results[i].measures.maxDifference, 0) << "a device result identical to FFTW's is suspicious";
        }
    }

    std::vector<PrecisionResult> results;
    std::string printed;
};

TEST_F(PrecisionTemplate, SinglePrecisionSystemsWithinTheBound) { expectWithinBound(11, kPrecisionComplexSingle); }

TEST_F(PrecisionTemplate, DoublePrecisionSystemsWithinTheBound) { expectWithinBound(12, kPrecisionComplexDouble); }

TEST_F(PrecisionTemplate, FailingSystemIsReportedAndTheOthersRun) {
    // The refused system stands in the middle: the one before it shows that the list had started
    // well, the one after it that the run went on. The last two share the lengths 8x8 and differ
    // only in the dimension count, so the refusal comes from that count.
    PrecisionList systems = {{{32, 1, 1, 1}, 1}, {{8, 8, 1, 1}, kTooManyDimensions}, {{8, 8, 1, 1}, 2}};
    EXPECT_EQ(run(14, kPrecisionRadixSingle, systems), kResultTooManyDimensions) << printed;
    EXPECT_EQ(results[0].code, kResultSuccess);
    EXPECT_EQ(results[1].code, kResultTooManyDimensions);
    EXPECT_EQ(results[2].code, kResultSuccess);
    std::string failure = "Spekt System: 8x8x1x1 failed with result code 7: " +
                          std::string(suiteResultText(kResultTooManyDimensions)) + "\n";
    size_t at = printed.find(failure);
    ASSERT_NE(at, std::string::npos) << printed;
    // The search starts at the failure line and must hit exactly at its end, so the third system's
    // result follows directly with nothing printed in between.
    EXPECT_EQ(printed.find("Spekt System: 8x8x1x1 avg_difference: ", at), at + failure.size()) << printed;
}

TEST_F(PrecisionTemplate, RefusedFirstSystemStopsTheTest) {
    PrecisionList systems = {{{8, 8, 1, 1}, kTooManyDimensions}, {{32, 1, 1, 1}, 1}};
    // The same bad system as in the test above, but first in the list: here the run ends at once
    // instead of going on to the valid 32-point system.
    EXPECT_EQ(run(16, kPrecisionCosineSingle, systems), kResultTooManyDimensions);
    // The whole output is compared, so a second failure line or any line of the next system would
    // fail the test.
    EXPECT_EQ(printed, std::string(std::to_string(16) + " - ") + kPrecisionCosineSingle.title +
                           "\nSpekt DCT-1 System: 8x8x1x1 failed with result code 7: " +
                           suiteResultText(kResultTooManyDimensions) + "\n");
    // Entry 0 carries the refusal. All later ones must still hold the marker set by run(),
    // including any further lines of the refused system itself.
    for (size_t i = 1; i < results.size(); i++) EXPECT_EQ(results[i].code, ~0u) << i;
}

}  // namespace
