// A whole file as text, for the formats read line by line (walks, paths).
#pragma once
#include <string>

// false with "cannot read 'PATH': REASON" in error.
bool read_text_file(const std::string& path, std::string& text, std::string& error);
