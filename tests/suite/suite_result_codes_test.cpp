// The suite's own result codes: each has its text, none takes a number the library uses, and
// every library code keeps the library's text in the suite's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/named_result_codes.h"
#include "suite_result_codes.h"

namespace {

const std::string kSuiteHeader = std::string(SPEKT_TEST_DIR) + "/../suite/suite_result_codes.h";
const std::string kLibraryHeader = std::string(SPEKT_TEST_DIR) + "/../include/spekt/spekt.h";
const std::string kUnknown = "unknown result code";

TEST(SuiteResultCodes, EachHasItsOwnTextAndNoLibraryNumber) {
    std::vector<NamedResultCode> named = namedResultCodes(kSuiteHeader);
    for (const NamedResultCode& entry : named) {
        EXPECT_NE(kUnknown, suiteResultText(entry.code)) << entry.name << " = " << entry.code;
        EXPECT_EQ(kUnknown, resultCodeText(entry.code)) << entry.name << " = " << entry.code << " is a library code";
    }
    EXPECT_GE(named.size(), 6u);
}

TEST(SuiteResultCodes, LibraryCodesKeepTheLibraryText) {
    std::vector<NamedResultCode> named = namedResultCodes(kLibraryHeader);
    for (const NamedResultCode& entry : named)
        EXPECT_STREQ(suiteResultText(entry.code), resultCodeText(entry.code)) << entry.name;
    EXPECT_GE(named.size(), 51u);
    EXPECT_EQ(kUnknown, suiteResultText(123456));
}

}  // namespace
