// Opening a file the user names (a WAD, a walk, a path) for reading: only a
// regular file opens, and never by waiting.
#pragma once
#include <sys/stat.h>

#include <string>

// A descriptor open for reading, or -1 with the reason in why. Opened
// without blocking, so that a FIFO or a device named where a file belongs
// cannot hold the program up: anything but a regular file is "not a regular
// file" at once.
// st, when given, receives what the system says of the file.
int open_regular_file(const char* path, std::string& why, struct stat* st = nullptr);
