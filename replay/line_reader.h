// The text files of walks and flight paths, read a line at a time: a format
// line first, then lines of words parted by blanks. A line whose first word
// starts with '#' is a comment, and a fault is told as "FILE line N: why".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct line_reader {
    const std::string* text = nullptr;
    std::string name;     // the file's, for the messages
    size_t at = 0;        // where the next line starts
    uint32_t number = 0;  // the line read last, counted from 1
    std::string line;     // its text, without its "\n" or "\r\n"
    std::vector<std::string> words;
    // It is the last line, and the text does not end with a newline: a
    // file being written may have been read in mid-line.
    bool cut = false;
};

// A reader at the start of text (which must outlive it).
line_reader lines_of(const std::string& text, const std::string& name);
// Reads the next line; false at the end of the text.
bool next_line(line_reader& r);
// Whether the line read last holds no words or is a comment.
bool is_comment(const line_reader& r);
// Reads the first line, which must be format exactly; false with
// "NAME line 1: expected the format line 'FORMAT', not '...'" otherwise
// (an empty text as an empty first line).
bool take_format_line(line_reader& r, const char* format, std::string& error);
// false, with error "NAME line N: why" for the line read last.
bool line_fault(const line_reader& r, const std::string& why, std::string& error);
