// Walk and path files, a line at a time: the format line, words, comments
// and the line of a fault.
#include "replay/line_reader.h"

#include <cctype>

line_reader lines_of(const std::string& text, const std::string& name) {
    line_reader r;
    r.text = &text;
    r.name = name;
    return r;
}

bool next_line(line_reader& r) {
    const std::string& text = *r.text;
    if (r.at >= text.size()) return false;
    const size_t nl = text.find('\n', r.at);
    r.cut = nl == std::string::npos;
    r.line.assign(text, r.at, r.cut ? std::string::npos : nl - r.at);
    if (!r.line.empty() && r.line.back() == '\r') r.line.pop_back();
    r.at = r.cut ? text.size() : nl + 1;
    r.number++;
    // Words part at any blank the C library knows (space, tab, and the
    // rarer ones a hand may leave).
    r.words.clear();
    for (size_t i = 0; i < r.line.size();) {
        while (i < r.line.size() && std::isspace((unsigned char)r.line[i])) i++;
        const size_t start = i;
        while (i < r.line.size() && !std::isspace((unsigned char)r.line[i])) i++;
        if (i > start) r.words.emplace_back(r.line, start, i - start);
    }
    return true;
}

bool is_comment(const line_reader& r) { return r.words.empty() || r.words[0][0] == '#'; }

bool take_format_line(line_reader& r, const char* format, std::string& error) {
    if (!next_line(r)) r.number = 1;
    if (r.line == format) return true;
    return line_fault(r, std::string("expected the format line '") + format + "', not '" + r.line + "'", error);
}

bool line_fault(const line_reader& r, const std::string& why, std::string& error) {
    error = r.name + " line " + std::to_string(r.number) + ": " + why;
    return false;
}
