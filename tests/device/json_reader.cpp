/*
 * Parses JSON text by recursive descent into a tree of JsonValue records, and looks up fields in
 * that tree. The whole descent shares one cursor: value() picks a reader by the first character,
 * and array() and object() call back into it for what they contain. A step that returns false may
 * leave the cursor and its record half advanced, so failure goes straight up and ends the parse.
 */
#include "json_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Reader {
    const std::string& s;
    size_t at = 0;

    void space() {
        while (at < s.size() && strchr(" \t\r\n", s[at]) != nullptr) at++;
    }
    bool take(char c) {
        space();
        if (at < s.size() && s[at] == c) return ++at, true;
        return false;
    }
    // compare() clips its range at the end of the text, so a cut-off word such as "tru" fails to
    // match instead of being read past the end.
    bool word(const char* w, JsonValue* v, JsonValue::Kind kind, bool b) {
        size_t n = strlen(w);
        if (s.compare(at, n, w) != 0) return false;
        at += n;
        v->kind = kind;
        v->boolean = b;
        return true;
    }
    bool string(std::string* out) {
        if (!take('"')) return false;
        for (; at < s.size() && s[at] != '"'; at++) {
            if (static_cast<unsigned char>(s[at]) < 0x20) return false;
            if (s[at] != '\\') {
                *out += s[at];
                continue;
            }
            if (++at >= s.size()) return false;
            if (s[at] == 'u') {
                if (at + 4 >= s.size()) return false;
                *out += static_cast<char>(strtol(s.substr(at + 1, 4).c_str(), nullptr, 16));
                at += 4;
            } else if (strchr("\"\\/bfnrt", s[at]) != nullptr) {
                *out += s[at];
            } else {
                return false;
            }
        }
        return at < s.size() && s[at++] == '"';
    }
    bool number(JsonValue* v) {
        const char* begin = s.c_str() + at;
        char* end = nullptr;
        v->number = strtod(begin, &end);
        // strtod alone would also take "+1", ".5" or "inf"; the first character must be a minus
        // sign or a digit.
        if (end == begin || strchr("-0123456789", *begin) == nullptr) return false;
        at += static_cast<size_t>(end - begin);
        v->kind = JsonValue::Kind::Number;
        return true;
    }
    bool array(JsonValue* v) {
        v->kind = JsonValue::Kind::Array;
        if (take(']')) return true;
        do {
            v->items.emplace_back();
            // A value must follow each comma, so "[1,]" fails: value() meets the bracket and
            // number() refuses it.
            if (!value(&v->items.back())) return false;
        } while (take(','));
        return take(']');
    }
    bool object(JsonValue* v) {
        v->kind = JsonValue::Kind::Object;
        if (take('}')) return true;
        do {
            std::string name;
            if (!string(&name) || !take(':') || !value(&v->fields[name])) return false;
        } while (take(','));
        return take('}');
    }
    bool value(JsonValue* v) {
        space();
        if (at >= s.size()) return false;
        char c = s[at];
        // The bracket is consumed here because object() and array() start after it, while string()
        // takes its own opening quote.
        if (c == '{') return ++at, object(v);
        if (c == '[') return ++at, array(v);
        if (c == '"') return v->kind = JsonValue::Kind::String, string(&v->text);
        if (c == 't') return word("true", v, JsonValue::Kind::Bool, true);
        if (c == 'f') return word("false", v, JsonValue::Kind::Bool, false);
        if (c == 'n') return word("null", v, JsonValue::Kind::Null, false);
        return number(v);
    }
};

}  // namespace

const JsonValue* JsonValue::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

bool parseJson(const std::string& text, JsonValue* value) {
    Reader r{text};
    JsonValue v;
    if (!r.value(&v)) return false;
    r.space();
    // In "[1] x" the cursor stops at 4 while the size is 5, so the text is refused.
    if (r.at != text.size()) return false;
    *value = std::move(v);
    return true;
}
