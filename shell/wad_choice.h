// Which files make the WAD set and which of its levels is shown: what
// DOOMWAD and WADLEVEL say at start, unless the command line, the page or
// the viewer's level keys choose otherwise. Passed as a value to start-up,
// the level check, the reload, the title and the tools.
#pragma once
#include <string>
#include <vector>

// The list when DOOMWAD is unset.
inline constexpr const char* DEFAULT_WAD_LIST = "doom1.wad";

struct wad_choice {
    // File names, ';' between them; levels are looked for in the last.
    std::string list = DEFAULT_WAD_LIST;
    // Unset, as WADLEVEL unset: the list's own text is then taken as the
    // level's name. It names no marker, so the last file's first level is
    // shown; this is deliberate, and a level name that matches nothing
    // falls back the same way.
    bool level_set = false;
    std::string level;
};

// DOOMWAD and WADLEVEL as the environment holds them: the one place that
// reads them.
wad_choice wad_choice_from_environment();

// The same files with level as the level ("" for none: the first level).
wad_choice choice_with_level(const wad_choice& wads, const std::string& level);

// The files of a ';'-separated list, in its order.
std::vector<std::string> wad_list_files(const std::string& list);

// When the list's first file is not the base (it has no PLAYPAL) and
// exactly one other file is, that file moves to the front and the rest keep
// their order; note then says so ("the base WAD 'freedoom2.wad' ... goes
// first: ..."), for standard error. false, the list as it was, otherwise.
bool put_base_first(wad_choice& wads, std::string& note);
