// The ports' test arguments, read before CLI11 sees the command line: their
// names have one dash and -file takes any number of values, which CLI11's
// options do not.
#include "shell/editor_arguments.h"

#include <cstdio>
#include <cstring>

#include "shell/cli_values.h"

namespace {

// The value after argv[i], when there is one; i moves onto it.
bool next_value(int argc, char** argv, int& i, std::string& value) {
    // When argv[i] is the last argument, both i and value stay as they were.
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
}

// -warp's numbers: E M, or N. The marker must fit its 8 characters.
bool take_warp(int argc, char** argv, int& i, editor_arguments& out, std::string& error) {
    int first = 0, second = 0;
    std::string text;
    // Zero and leading zeros pass and a minus sign does not, since the range starts at 0.
    if (!next_value(argc, argv, i, text) || !parse_whole(text, 0, 99999, first)) {
        error = "-warp needs E M (level ExMy) or N (level MAPnn), decimal numbers";
        return false;
    }
    char name[32];
    // The second number is looked at before i moves, so an argument that is no number stays for
    // the caller's loop: in "-warp 7 -skill 3" the 7 stands alone and -skill is read next.
    if (i + 1 < argc && parse_whole(argv[i + 1], 0, 99999, second)) {
        i++;
        std::snprintf(name, sizeof name, "E%dM%d", first, second);
    } else {
        // Padded to two digits at least: 7 gives MAP07, 123 gives MAP123.
        std::snprintf(name, sizeof name, "MAP%02d", first);
    }
    out.warp_level = name;
    // Only the two-number form can be too long: MAP99999 is exactly 8 characters, while E99999M99
    // is 9. has_warp stays false on this failure.
    if (out.warp_level.size() > 8) {
        error = "-warp names " + out.warp_level + ", longer than a level's marker (8 characters)";
        return false;
    }
    out.has_warp = true;
    return true;
}

// -file's names: every argument up to the next that starts with '-'.
bool take_files(int argc, char** argv, int& i, editor_arguments& out, std::string& error) {
    // A repeated -file adds to the names already taken, so this one is judged by whether the list
    // grew, not by whether it is empty.
    const size_t before = out.files.size();
    while (i + 1 < argc && argv[i + 1][0] != '-') out.files.push_back(argv[++i]);
    if (out.files.size() == before) {
        error = "-file needs one or more WAD files";
        return false;
    }
    out.has_files = true;
    return true;
}

// Asked before the value is read, so the first value is still in place when the second is refused.
// -file does not ask, as its lists add up.
bool twice(bool given, const char* name, std::string& error) {
    if (given) error = std::string(name) + " is given twice";
    return given;
}

}  // namespace

bool take_editor_arguments(int argc, char** argv, std::vector<std::string>& rest, editor_arguments& out,
                           std::string& error) {
    out = {};
    rest.clear();
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        // argv[0] is kept whatever it is called. The names must match whole, so "--skill" and
        // "-skill=3" both go to rest.
        if (i == 0 || (a != "-iwad" && a != "-file" && a != "-warp" && a != "-skill")) {
            rest.push_back(a);
            continue;
        }
        if (a == "-file") {
            if (!take_files(argc, argv, i, out, error)) return false;
        } else if (a == "-warp") {
            if (twice(out.has_warp, "-warp", error) || !take_warp(argc, argv, i, out, error)) return false;
        } else if (a == "-iwad") {
            if (twice(out.has_iwad, "-iwad", error)) return false;
            // An empty name is refused like a missing one, and has_iwad stays unset.
            if (!next_value(argc, argv, i, out.iwad) || out.iwad.empty()) {
                error = "-iwad needs a WAD file";
                return false;
            }
            out.has_iwad = true;
        } else {
            std::string text;
            if (twice(out.has_skill, "-skill", error)) return false;
            // parse_whole writes skill only on success, so after a refusal it is still 0.
            if (!next_value(argc, argv, i, text) || !parse_whole(text, 1, 5, out.skill)) {
                error = "-skill needs a skill from 1 to 5";
                return false;
            }
            out.has_skill = true;
        }
    }
    return true;
}

bool editor_argument_given(const editor_arguments& a, const char* name) {
    if (std::strcmp(name, "-iwad") == 0) return a.has_iwad;
    if (std::strcmp(name, "-file") == 0) return a.has_files;
    if (std::strcmp(name, "-warp") == 0) return a.has_warp;
    if (std::strcmp(name, "-skill") == 0) return a.has_skill;
    return false;
}

std::string editor_wad_list(const editor_arguments& a, const std::string& base_list) {
    // -iwad replaces the whole base list, not just its first file: with base "a;b" and -file c the
    // result is "a;b;c", with -iwad d added it is "d;c".
    std::string list = a.has_iwad ? a.iwad : base_list;
    for (const std::string& f : a.files) list += ";" + f;
    return list;
}
