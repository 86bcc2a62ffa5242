/*
 * Reads a whole file into a string and walks through every occurrence of the prefix, keeping those
 * that form a complete name followed by an equals sign and decimal digits. An unreadable file
 * leaves the string empty, so the loop never starts.
 */
#include "named_result_codes.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// A plain scan instead of std::regex, whose headers warn in the sanitizer build.
std::vector<NamedResultCode> namedResultCodes(const std::string& path) {
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string prefix = "kResult";
    const std::string equals = " = ";
    std::vector<NamedResultCode> codes;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        // Skips a prefix found inside a longer identifier, such as mykResultX.
        if (at > 0 && identifierChar(text[at - 1])) continue;
        size_t end = at;
        while (end < text.size() && identifierChar(text[end])) end++;
        // Exactly one space on each side of the sign is required; uses such as comparisons or
        // returns fail here.
        if (text.compare(end, equals.size(), equals) != 0) continue;
        size_t digits = end + equals.size();
        size_t digitsEnd = digits;
        while (digitsEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[digitsEnd]))) digitsEnd++;
        if (digitsEnd == digits) continue;
        uint32_t code = static_cast<uint32_t>(std::stoul(text.substr(digits, digitsEnd - digits)));
        codes.push_back({text.substr(at, end - at), code});
    }
    return codes;
}
