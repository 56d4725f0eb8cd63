// The one failure path: messages appended to error.log, then back to the recovery point.
#include "base/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* error_program;
char last_error_message[512];

namespace {
std::string error_context;
}

void set_error_context(const std::string& context) { error_context = context; }

namespace {
// The length of the UTF-8 sequence at text[i], 0 when none starts there.
size_t utf8_length(const std::string& text, size_t i) {
    const unsigned char c = (unsigned char)text[i];
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c >= 0xF5 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; k++)
        if (((unsigned char)text[i + k] & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

std::string shown_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
            i++;
        } else if (size_t n = c >= 0x80 ? utf8_length(text, i) : 0) {
            out.append(text, i, n);
            i += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            i++;
        }
    }
    return out;
}

void fatal_error(const char* format, ...) {
    std::string message;
    {
        va_list args, again;
        va_start(args, format);
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        if (n > 0) {
            message.resize((size_t)n + 1);
            std::vsnprintf(message.data(), message.size(), format, again);
            message.resize((size_t)n);
        }
        va_end(again);
        va_end(args);
    }
    if (!error_context.empty() && message.compare(0, error_context.size(), error_context) != 0)
        message = error_context + ": " + message;
    // Names and paths in it come from files and users.
    message = shown_text(message);
    std::snprintf(last_error_message, sizeof last_error_message, "%s", message.c_str());
    if (error_program) std::fprintf(stderr, "%s: %s\n", error_program, message.c_str());
    // The message is lost from the log when it cannot be opened; the
    // recovery still happens.
    log_error(message);
    throw recovery_jump{};
}

void log_error(const std::string& message) {
    if (FILE* log = std::fopen("error.log", "at")) {
        std::fputs("\n---error---\n", log);
        std::fputs(shown_text(message).c_str(), log);
        std::fclose(log);
    }
}

void report_problem(const std::string& message) {
    const std::string shown = shown_text(message);
    if (error_program) std::fprintf(stderr, "%s: %s\n", error_program, shown.c_str());
    log_error(shown);
}

const char* terminated_name(const char* field, char out[9]) {
    // Also given short terminated names: nothing past the terminator is read.
    size_t n = strnlen(field, 8);
    std::memcpy(out, field, n);
    out[n] = 0;
    return out;
}
