// Names for parameterised cases.
#pragma once

#include <string>

// GoogleTest takes only letters, digits and underscores in a case's name:
// every other character of `text` becomes an underscore.
std::string testName(std::string text);
