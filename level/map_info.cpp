// The set's UMAPINFO, read on first use, and the sky and title of each level.
#include "level/map_info.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/error.h"
#include "base/heap.h"
#include "level/umapinfo.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

namespace {

// Answers questions about a level's title and sky from one parsed UMAPINFO, kept in these three
// variables. The first lookup through map_of fills them, and later lookups reuse them until
// map_info_reset clears them. The classic sky needs none of this state, since it comes from the
// level's name alone.
bool map_info_read;
umapinfo map_info;
std::string map_info_file;  // the file whose UMAPINFO it is

// Said on standard error and in error.log; the level goes on.
void report(const std::string& message) {
    if (error_program) std::fprintf(stderr, "%s: %s\n", error_program, shown_text(message).c_str());
    log_error(message);
}

void read_map_info() {
    if (map_info_read) return;
    // Set before the search, so a set without UMAPINFO is not searched again and parse problems
    // are reported once.
    map_info_read = true;
    // Goes from the last file down and stops at the first UMAPINFO found; those of earlier files
    // are not merged in.
    for (int slot = last_wad_slot(); slot >= 0; slot--) {
        void* data = nullptr;
        uint32_t size = 0;
        if (!load_lump_from(slot, "UMAPINFO", &data, &size)) continue;
        map_info = parse_umapinfo((const char*)data, size);
        heap_free(data);
        map_info_file = wad_file_name(slot);
        for (const std::string& p : map_info.problems) report("UMAPINFO in '" + map_info_file + "', " + p);
        return;
    }
}

// The last block of the level's name.
const umapinfo_map* map_of(const char* marker) {
    read_map_info();
    // The pointer returned points into map_info, so it must not be kept past map_info_reset.
    for (size_t i = map_info.maps.size(); i-- > 0;)
        if (lump_name_cmp(map_info.maps[i].map.c_str(), marker, 8) == 0) return &map_info.maps[i];
    return nullptr;
}

// The number after a prefix that is all the rest of the name, else -1.
int number_after(const char* name, size_t prefix) {
    int n = 0;
    const size_t length = std::strlen(name);
    // One to three digits are accepted, so n stays at most 999 and cannot overflow.
    if (length <= prefix || length > prefix + 3) return -1;
    for (size_t i = prefix; i < length; i++) {
        if (!std::isdigit((unsigned char)name[i])) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

std::string level_title(const char* marker) {
    const umapinfo_map* m = map_of(marker);
    return m ? m->level_name : "";
}

const char* classic_sky_of(const char* marker) {
    char name[9];
    terminated_name(marker, name);
    for (char& c : name) c = (char)std::toupper((unsigned char)c);
    static const char* const episode_skies[] = {"SKY1", "SKY2", "SKY3", "SKY4"};
    // E3M7 takes index 2, SKY3; E5M1 fails the range test and ends at SKY1.
    if (name[0] == 'E' && name[1] >= '1' && name[1] <= '4' && name[2] == 'M' && number_after(name, 3) >= 0)
        return episode_skies[name[1] - '1'];
    if (std::strncmp(name, "MAP", 3) == 0) {
        const int map = number_after(name, 3);
        // Tested from the highest range down, as MAP21 would also pass the test for 12. A result
        // of -1 passes neither.
        if (map >= 21) return "SKY3";
        if (map >= 12) return "SKY2";
    }
    return "SKY1";
}

std::string level_sky_name(const char* marker) {
    const umapinfo_map* m = map_of(marker);
    const char* classic = classic_sky_of(marker);
    if (m && !m->sky_texture.empty()) {
        if (texture_defined(m->sky_texture.c_str())) return m->sky_texture;
        // Reported on each call that meets it, then the classic choice below applies.
        report("UMAPINFO in '" + map_info_file + "': the skytexture of " + m->map + ", '" + m->sky_texture +
               "', is no texture of the set; the sky is " + (texture_defined(classic) ? classic : "SKY1"));
    }
    return texture_defined(classic) ? classic : "SKY1";
}

void map_info_reset() {
    map_info_read = false;
    map_info = {};
    map_info_file.clear();
}
