// A small strict JSON reader for checking what programs write: objects, arrays, strings,
// numbers, true, false and null. Enough to prove a file parses and to read its fields.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;
    const JsonValue* field(const std::string& name) const;
};

// False (and *value untouched) unless `text` is exactly one JSON value and white space.
bool parseJson(const std::string& text, JsonValue* value);
