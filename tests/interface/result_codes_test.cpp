// The result codes of the public header: every code it names, and every code the library
// returns, has its own text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "spekt/spekt.h"

namespace {

// Every code named in the public header has its text (codes are added by
// several parts of the library; the text table must follow).
TEST(ResultCodes, EveryNamedCodeHasItsText) {
    std::ifstream header(std::string(SPEKT_TEST_DIR) + "/../include/spekt/spekt.h");
    ASSERT_TRUE(header.good());
    std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
    // A plain scan instead of std::regex, whose headers warn in the sanitizer build.
    const std::string prefix = "constexpr ResultCode ";
    std::string unknown = resultCodeText(123456);
    int found = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        size_t nameStart = at + prefix.size();
        size_t equals = text.find(" = ", nameStart);
        size_t semicolon = text.find(';', nameStart);
        if (equals == std::string::npos || semicolon == std::string::npos || equals > semicolon) continue;
        std::string name = text.substr(nameStart, equals - nameStart);
        if (name.rfind("kResult", 0) != 0) continue;
        ResultCode code = static_cast<ResultCode>(std::stoul(text.substr(equals + 3, semicolon - equals - 3)));
        EXPECT_NE(unknown, resultCodeText(code)) << name << " = " << code;
        found++;
    }
    EXPECT_GT(found, 50);
}

TEST(ResultCodes, EveryCodeHasItsText) {
    const ResultCode codes[] = {0,    1,    2,    3,    4,    6,    7,    8,    9,    1002, 1006, 1007, 1008,
                                1010, 1011, 1012, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010,
                                2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019, 3002, 3005, 4001, 4017,
                                4028, 4029, 4030, 4031, 4039, 4042, 4044, 4045, 4047, 4048, 4049, 4050, 4051};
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
