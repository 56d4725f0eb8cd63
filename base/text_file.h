// A whole file as text, for the formats read line by line (walks, paths).
#pragma once
#include <cstdint>
#include <string>

// The largest walk or path file read: some four million frame lines, a
// day of walking at 60 frames a second; anything larger is no walk.
constexpr uint64_t MAX_TEXT_FILE_BYTES = 64ull << 20;

// Opened as WAD files are (a regular file, without waiting): false with
// "cannot open 'PATH': REASON" or "cannot read 'PATH': REASON" in error,
// also for a file larger than MAX_TEXT_FILE_BYTES.
bool read_text_file(const std::string& path, std::string& text, std::string& error);
