// The checks every program's command line shares, as CLI11 pieces: included
// by the programs only (the shell library itself does not use CLI11).
#pragma once
#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "level/thing_filter.h"
#include "shell/cli_values.h"
#include "shell/editor_arguments.h"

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

// The command line: the editor's arguments taken out, the rest parsed by
// app. -1 when the run goes on; else the status to end with, anything to
// say said (0 after --help or --version, 2 for a command line refused).
inline int parse_command_line(CLI::App& app, int argc, char** argv, editor_arguments& editor, const char* program) {
    std::vector<std::string> rest;
    std::string error;
    if (!take_editor_arguments(argc, argv, rest, editor, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    std::vector<char*> args;
    for (std::string& a : rest) args.push_back(a.data());
    try {
        app.parse((int)args.size(), args.data());
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return -1;
}

// Whether an option of the program's table was given: the editor's by
// their own record, the others by CLI11's count.
inline std::function<bool(const char*)> option_given(const CLI::App& app, const editor_arguments& editor) {
    return [&app, &editor](const char* name) {
        if (name[0] == '-' && name[1] != '-') return editor_argument_given(editor, name);
        return app.get_option(name)->count() > 0;
    };
}

// What the editor's arguments choose, in the terms of --wad, --level and
// --skill (which they are refused beside): the files after base_list's
// (DOOMWAD's) or -iwad's, the level, the skill.
inline void take_editor_choice(const editor_arguments& editor, const std::string& base_list, std::string& wad,
                               std::string& level, int& skill) {
    if (editor.has_iwad || editor.has_files) wad = editor_wad_list(editor, base_list);
    if (editor.has_warp) level = editor.warp_level;
    if (editor.has_skill) skill = editor.skill;
}

// --skill and --multiplayer: which things both views show.
inline void add_thing_options(CLI::App& app, int& skill, bool& multiplayer) {
    app.add_option("--skill", skill,
                   "show the things placed for this skill, 1 to 5 (default 5, the hardest; 4 and 5 show the same "
                   "things, as 1 and 2 do)")
        ->transform(decimal_number_check)
        ->check(CLI::Range(1, 5));
    app.add_flag("--multiplayer", multiplayer, "also show the things placed for multiplayer only");
}
