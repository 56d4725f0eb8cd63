// UMAPINFO read as tokens into MAP blocks; a fault skips its block, not the lump.
#include "level/umapinfo.h"

#include <cctype>

namespace {

enum class token_kind { end, word, number, text, symbol, fault };

struct token {
    token_kind kind = token_kind::end;
    std::string value;  // a word or number as written, a string's text, a symbol, or what went wrong
    int line = 0;
};

std::string upper(std::string s) {
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

// Splits the lump into tokens, skipping blanks and comments.
struct tokenizer {
    const char* at;
    const char* end;
    int line = 1;

    bool starts(const char* s) const {
        const char* p = at;
        for (; *s; s++, p++)
            if (p >= end || *p != *s) return false;
        return true;
    }
    void advance() {
        if (*at == '\n') line++;
        at++;
    }
    // Blanks and comments; false on a comment that never ends.
    bool skip_space() {
        for (;;) {
            while (at < end && std::isspace((unsigned char)*at)) advance();
            if (starts("//")) {
                while (at < end && *at != '\n') advance();
            } else if (starts("/*")) {
                at += 2;
                while (at < end && !starts("*/")) advance();
                if (at >= end) return false;
                at += 2;
            } else {
                return true;
            }
        }
    }
    token quoted(token t) {
        advance();
        t.kind = token_kind::text;
        while (at < end && *at != '"') {
            if (*at == '\\' && at + 1 < end) advance();
            t.value += *at;
            advance();
        }
        if (at >= end) return {token_kind::fault, "a string that never ends", t.line};
        advance();
        return t;
    }
    token next() {
        token t;
        if (!skip_space()) return {token_kind::fault, "a comment that never ends", line};
        t.line = line;
        if (at >= end) return t;
        const unsigned char c = (unsigned char)*at;
        if (c == '"') return quoted(t);
        auto take_while = [&](auto keep) {
            while (at < end && keep((unsigned char)*at)) t.value += *at++;
        };
        if (std::isalpha(c) || c == '_') {
            t.kind = token_kind::word;
            take_while([](unsigned char x) { return std::isalnum(x) || x == '_'; });
        } else if (std::isdigit(c) || (c == '-' && at + 1 < end && std::isdigit((unsigned char)at[1]))) {
            t.kind = token_kind::number;
            t.value += *at++;
            take_while([](unsigned char x) { return std::isdigit(x) || x == '.'; });
        } else if (c == '{' || c == '}' || c == '=' || c == ',') {
            t.kind = token_kind::symbol;
            t.value = std::string(1, (char)c);
            at++;
        } else {
            t.kind = token_kind::fault;
            t.value = c >= 0x20 && c < 0x7F ? std::string("an unexpected '") + (char)c + "'" : "an unexpected byte";
            advance();
        }
        return t;
    }
};

// What a token is, for messages.
std::string described(const token& t) {
    switch (t.kind) {
        case token_kind::end: return "the end of the lump";
        case token_kind::text: return "\"" + t.value + "\"";
        case token_kind::fault: return t.value;
        default: return "'" + t.value + "'";
    }
}

struct reader {
    tokenizer words;
    token now;
    umapinfo out;

    void next() { now = words.next(); }
    bool is(token_kind k, const char* v = nullptr) const { return now.kind == k && (!v || now.value == v); }
    // Each fault leaves its block out (outside a block, what comes before
    // the next).
    void problem(const std::string& what, const char* left_out = "that MAP block is left out") {
        out.problems.push_back("line " + std::to_string(now.line) + ": " + what + ", found " + described(now) + "; " +
                               left_out);
    }
    // A value, or a list of them separated by commas; the first one's text.
    bool values(std::string& first) {
        for (bool more = true; more;) {
            if (!is(token_kind::text) && !is(token_kind::number) && !is(token_kind::word)) return false;
            if (first.empty()) first = now.value;
            next();
            more = is(token_kind::symbol, ",");
            if (more) next();
        }
        return true;
    }
    bool entry(umapinfo_map& map);
    bool block();
    void skip_block();
};

// key = value[, value...]; the keys QAX uses are kept.
bool reader::entry(umapinfo_map& map) {
    const std::string written = now.value, key = upper(written);
    next();
    if (!is(token_kind::symbol, "=")) {
        problem("expected '=' after '" + written + "'");
        return false;
    }
    next();
    const int value_line = now.line;
    std::string value;
    if (!values(value)) {
        problem("expected a value for '" + written + "'");
        return false;
    }
    if (key == "LEVELNAME") map.level_name = value;
    if (key == "SKYTEXTURE") {
        if (value.size() > 8) {
            out.problems.push_back("line " + std::to_string(value_line) + ": skytexture '" + value +
                                   "' is longer than a texture name (8 characters), left out");
        } else {
            map.sky_texture = upper(value);
        }
    }
    return true;
}

// MAP name { entries }: false after a fault inside the block, which the
// caller then skips.
bool reader::block() {
    if (!is(token_kind::word) || upper(now.value) != "MAP") {
        problem("expected MAP", "left out up to the next MAP");
        // Outside a block: on to the next one.
        do next();
        while (!is(token_kind::end) && !(is(token_kind::word) && upper(now.value) == "MAP"));
        return true;
    }
    next();
    umapinfo_map map;
    if (!is(token_kind::word) && !is(token_kind::text) && !is(token_kind::number)) {
        problem("expected a map name after MAP");
        return false;
    }
    map.map = upper(now.value);
    next();
    if (!is(token_kind::symbol, "{")) {
        problem("expected '{' after MAP " + map.map);
        return false;
    }
    next();
    while (!is(token_kind::symbol, "}")) {
        if (!is(token_kind::word)) {
            problem("expected a key or '}' in MAP " + map.map);
            return false;
        }
        if (!entry(map)) return false;
    }
    next();
    out.maps.push_back(map);
    return true;
}

// On to the token after the block's closing brace.
void reader::skip_block() {
    while (!is(token_kind::end) && !is(token_kind::symbol, "}")) next();
    if (is(token_kind::symbol, "}")) next();
}

}  // namespace

umapinfo parse_umapinfo(const char* text, size_t size) {
    reader r{{text, text + size}, {}, {}};
    r.next();
    while (!r.is(token_kind::end))
        if (!r.block()) r.skip_block();
    return r.out;
}
