// Key scripts: which keys are held in which frames of a headless run.
#include "tools/key_script.h"

#include <cstring>
#include <sstream>

#include "base/keys.h"
#include "platform/key_map.h"
#include "shell/cli_values.h"

namespace {

// Text of only blanks returns early, as substr would throw on a start of npos. For "  Up " a is 2
// and b is 3, which keeps 2 characters.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
}  // namespace

uint8_t key_code(const std::string& name) { return set1_from_script_name(name); }

// Splits at ';' into parts, each a frame range, a colon and key names. On a fault, out still holds
// the ranges read before it.
bool parse_key_script(const std::string& text, std::vector<key_range>& out, std::string& error) {
    out.clear();
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';')) {
        part = trim(part);
        // Blank parts are skipped, so a trailing ';' is allowed and an empty script gives no
        // ranges.
        if (part.empty()) continue;
        size_t colon = part.find(':');
        if (colon == std::string::npos) {
            error = "missing ':' in '" + part + "'";
            return false;
        }
        std::string range = trim(part.substr(0, colon));
        key_range r;
        size_t dash = range.find('-');
        // Without a dash, substr up to npos takes the whole text and both ends read the same
        // number: "5:Up" holds Up in frame 5 only.
        if (!parse_whole(trim(range.substr(0, dash)), r.first) ||
            !parse_whole(dash == std::string::npos ? trim(range) : trim(range.substr(dash + 1)), r.last) ||
            r.last < r.first) {
            error = "bad frame range '" + range + "'";
            return false;
        }
        // Every key named: no empty list, no empty name between commas.
        const std::string names = part.substr(colon + 1);
        // Ends at the name with no comma after it. For "Up," a second pass starts at the end of
        // the text, finds an empty name and fails.
        for (size_t at = 0;;) {
            const size_t comma = names.find(',', at);
            const std::string key = trim(names.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (key.empty()) {
                error = "a key name is missing in '" + part + "'";
                return false;
            }
            uint8_t code = key_code(key);
            if (!code) {
                error = "unknown key '" + key + "'";
                return false;
            }
            r.codes.push_back(code);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        out.push_back(r);
    }
    return true;
}

void apply_key_script(const std::vector<key_range>& script, uint32_t frame) {
    // All keys go up first, so the result depends on this frame alone and frames may be applied in
    // any order. Where ranges overlap, their keys add up.
    for (auto& k : key_down) k = 0;
    for (const key_range& r : script)
        if (frame >= r.first && frame <= r.last)
            for (uint8_t c : r.codes) key_down[c] = 0x80;
}
