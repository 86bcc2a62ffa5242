/*
 * Searches forward from the end of the last match, so fragments may not overlap; the fatal
 * assertion ends this function, not the calling test.
 */
#include "common/text_fragments.h"

#include <gtest/gtest.h>

void expectInOrder(const std::string& text, const std::vector<std::string>& fragments) {
    size_t at = 0;
    for (const std::string& f : fragments) {
        size_t found = text.find(f, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << f << "\n" << text;
        at = found + f.size();
    }
}
