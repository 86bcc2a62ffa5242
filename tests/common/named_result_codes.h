// The result codes a header names, read from its text ("kResultName = 123"),
// so that tests can check every named code without a hand-kept list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NamedResultCode {
    std::string name;
    uint32_t code;
};

// Every "kResult<Name> = <digits>" of the file, in the file's order; empty
// when the file cannot be read.
std::vector<NamedResultCode> namedResultCodes(const std::string& path);
