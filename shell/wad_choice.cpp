// Reading the WAD choice from the environment, once.
#include "shell/wad_choice.h"

#include <cstdlib>

#include "wad/base_file.h"

// Builds and edits wad_choice values: the environment laid over the defaults, a copy with another
// level, and the ';' list split, reordered and joined again. A DOOMWAD that is set but empty still
// replaces the default list.
wad_choice wad_choice_from_environment() {
    wad_choice wads;
    if (const char* list = std::getenv("DOOMWAD")) wads.list = list;
    if (const char* level = std::getenv("WADLEVEL")) {
        wads.level_set = true;
        wads.level = level;
    }
    return wads;
}

wad_choice choice_with_level(const wad_choice& wads, const std::string& level) {
    wad_choice next = wads;
    next.level_set = !level.empty();
    next.level = level;
    return next;
}

std::vector<std::string> wad_list_files(const std::string& list) {
    std::vector<std::string> names;
    for (size_t at = 0;;) {
        const size_t semi = list.find(';', at);
        // Empty names are kept: "a.wad;" gives "a.wad" and "", and an empty list gives one empty
        // name.
        names.push_back(list.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    return names;
}

bool put_base_first(wad_choice& wads, std::string& note) {
    std::vector<std::string> files = wad_list_files(wads.list);
    const int base = base_file_to_move(files);
    if (base < 0) return false;
    // Copied before the erase destroys it; with base 2, a;b;c becomes c;a;b.
    const std::string moved = files[(size_t)base];
    files.erase(files.begin() + base);
    files.insert(files.begin(), moved);
    wads.list.clear();
    for (const std::string& f : files) wads.list += (wads.list.empty() ? "" : ";") + f;
    note = "the base WAD '" + moved + "' (with PLAYPAL, the palette) goes first: " + wads.list;
    return true;
}
