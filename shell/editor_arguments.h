// The arguments a map editor's "test map" button passes to the program it
// tests with, as the ports define them: -iwad FILE, -file FILE..., -warp E M
// or -warp N, -skill N. Both programs take them beside their own options,
// which CLI11 reads from what is left.
#pragma once
#include <string>
#include <vector>

struct editor_arguments {
    std::string iwad;                // -iwad: the base file
    std::vector<std::string> files;  // -file: the PWADs after it, in order
    std::string warp_level;          // -warp: "E1M1" for two numbers, "MAP01" for one
    int skill = 0;                   // -skill, 1 to 5
    bool has_iwad = false, has_files = false, has_warp = false, has_skill = false;
};

// Takes the editor's arguments out of argv; the others stay in rest, in
// their order (argv[0] first). false, with the reason in error, for one
// that lacks its value or whose value does not read.
bool take_editor_arguments(int argc, char** argv, std::vector<std::string>& rest, editor_arguments& out,
                           std::string& error);

// Whether the argument of this name ("-iwad", "-file", "-warp", "-skill")
// was given.
bool editor_argument_given(const editor_arguments& a, const char* name);

// The WAD list they name: -iwad's file (else base_list, DOOMWAD's) and then
// -file's, ';' between them. base_list when neither was given.
std::string editor_wad_list(const editor_arguments& a, const std::string& base_list);

// What the programs' help says of them.
inline constexpr const char* EDITOR_ARGUMENTS_HELP =
    "A map editor's test arguments are taken too: -iwad FILE (the base WAD, in place of DOOMWAD's), -file FILE... "
    "(the PWADs after it, in order), -warp E M (level ExMy) or -warp N (level MAPnn), -skill N (as --skill); "
    "beside --wad, --level or --skill they are refused.";
