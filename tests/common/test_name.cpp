/*
 * Cleans a case name in place, casting so that isalnum is not handed a negative char.
 */
#include "common/test_name.h"

#include <cctype>

std::string testName(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}
