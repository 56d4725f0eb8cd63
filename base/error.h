// The one failure path: a message appended to error.log, then a return to the
// recovery point held by load_level_set or drive_frame.
#pragma once
#include <string>

// Thrown by fatal_error; caught only where load_level_set and drive_frame
// set their recovery point.
struct recovery_jump {};

// When set (by the programs), each failure's message is also printed on
// standard error after this name, where the user looks first.
extern const char* error_program;

// The recovery point: runs step, and returns false when a fatal_error
// inside it ended it (its message is in error.log), true otherwise.
template <class Step>
bool run_protected(Step&& step) {
    try {
        step();
        return true;
    } catch (const recovery_jump&) {
        return false;
    }
}

// The message of the last fatal_error, also when error.log could not take it.
extern char last_error_message[512];

// Appends a message to error.log without ending anything (a failure the
// program lives through, such as a recording that stops).
void log_error(const std::string& message);
// A fault in the data that the run lives through (a name no file holds):
// on standard error after error_program's name, when set, and in
// error.log.
void report_problem(const std::string& message);

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While not empty (a level loading: "level MAP01 in 'x.wad'"), each fatal
// message starts with it and ": ", unless it starts with it already.
void set_error_context(const std::string& context);

// Copies a name of at most 8 characters (an unterminated 8-byte field or a
// terminated string) into a terminated buffer of 9 bytes, for messages: a
// full field is printed as its 8 characters and no more.
const char* terminated_name(const char* field, char out[9]);

// Text that may come from a file (names, paths) as a terminal or a log may
// show it: control bytes, DEL and bytes that are not UTF-8 become \xNN.
// fatal_error's messages pass through it.
std::string shown_text(const std::string& text);
