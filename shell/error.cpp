#include "shell/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void fatal_error(const char* format, ...) {
    // The message is lost when the log cannot be opened; the recovery
    // still happens.
    if (FILE* log = std::fopen("error.log", "at")) {
        std::fputs("\n---error---\n", log);
        va_list args;
        va_start(args, format);
        std::vfprintf(log, format, args);
        va_end(args);
        std::fclose(log);
    }
    throw recovery_jump{};
}

const char* name8(const char* field, char out[9]) {
    std::memcpy(out, field, 8);
    out[8] = 0;
    return out;
}
