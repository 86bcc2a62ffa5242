// The result codes of the public header: every code it names, and every code the library
// returns, has its own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/named_result_codes.h"
#include "spekt/spekt.h"

namespace {

// Every code named in the public header has its text (codes are added by
// several parts of the library; the text table must follow).
TEST(ResultCodes, EveryNamedCodeHasItsText) {
    std::vector<NamedResultCode> named = namedResultCodes(std::string(SPEKT_TEST_DIR) + "/../include/spekt/spekt.h");
    std::string unknown = resultCodeText(123456);
    for (const NamedResultCode& entry : named)
        EXPECT_NE(unknown, resultCodeText(entry.code)) << entry.name << " = " << entry.code;
    EXPECT_GE(named.size(), 46u);  // the library's codes (the suite keeps its own)
}

TEST(ResultCodes, EveryCodeHasItsText) {
    // The suite's own codes (1011, 1015, 4028, 4029, 4042 to 4050 but 4047) have their texts in
    // the suite (tests/suite/suite_result_codes_test.cpp).
    const ResultCode codes[] = {0,    1,    2,    3,    4,    6,    7,    8,    9,    1002, 1006, 1007,
                                1008, 1010, 1012, 1013, 1014, 2001, 2002, 2003, 2004, 2005, 2006, 2007,
                                2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019,
                                2020, 3002, 3005, 4001, 4017, 4030, 4031, 4039, 4047, 4051};
    std::string unknown = resultCodeText(123456);
    for (ResultCode code : codes) {
        const char* text = resultCodeText(code);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(unknown, text) << code;
    }
    EXPECT_STREQ(resultCodeText(kResultNoApp), "no TransformApp");
    EXPECT_STREQ(resultCodeText(kResultNothingToTransform),
                 "the omitted axes leave nothing to transform, or omit axes that must stay");
}

}  // namespace
