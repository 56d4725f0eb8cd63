// The checks every program's command line shares, as CLI11 pieces: included
// by the programs only (the shell library itself does not use CLI11).
#pragma once
#include <CLI/CLI.hpp>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "shell/cli_values.h"

// Whole numbers are written in decimal: CLI11 alone would read 010 as 8 and
// 0x3 as 3, and take an empty value as 0. Leading zeros are dropped before
// CLI11 converts the text.
inline const CLI::Validator decimal_number_check(
    [](std::string& text) {
        if (!is_decimal_number(text)) return "must be a decimal number, not '" + text + "'";
        text = decimal_digits(text);
        return std::string();
    },
    "DECIMAL");

// False, with "PROGRAM: NAME needs a value" on standard error, when one of
// the options was given with an empty value: that is refused, not taken as
// the option left out.
inline bool options_have_values(const CLI::App& app, std::initializer_list<const char*> names, const char* program) {
    for (const char* name : names) {
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option && option->count() > 0 && option->as<std::string>().empty()) {
            std::fprintf(stderr, "%s: %s needs a value\n", program, name);
            return false;
        }
    }
    return true;
}
