// Checks on generated kernel text.
#pragma once

#include <string>
#include <vector>

// Each fragment is found in `text` after the previous one (a failure names the first that is not).
void expectInOrder(const std::string& text, const std::vector<std::string>& fragments);
