// The one failure path: messages appended to error.log, then back to the recovery point.
#include "base/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* error_program;
char last_error_message[512];

void fatal_error(const char* format, ...) {
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(last_error_message, sizeof last_error_message, format, args);
        va_end(args);
    }
    if (error_program) {
        std::fprintf(stderr, "%s: ", error_program);
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }
    // The message is lost from the log when it cannot be opened; the
    // recovery still happens.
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

const char* terminated_name(const char* field, char out[9]) {
    // Also given short terminated names: nothing past the terminator is read.
    size_t n = strnlen(field, 8);
    std::memcpy(out, field, n);
    out[n] = 0;
    return out;
}
