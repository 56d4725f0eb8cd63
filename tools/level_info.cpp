// A level's record and surface counts as one JSON object.
#include "tools/level_info.h"

#include <cstdio>

#include "anim/movers.h"
#include "level/records.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "base/error.h"
#include "wad/wad.h"

std::string level_markers_text() {
    std::string out;
    for (const level_marker& m : level_markers()) {
        out += shown_text(m.name);
        out += '\n';
    }
    return out;
}

std::string level_info_json(const char* level) {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "{\"level\": \"%s\", \"vertexes\": %u, \"linedefs\": %u, \"sidedefs\": %u, \"sectors\": %u, "
                  "\"segs\": %u, \"subsectors\": %u, \"nodes\": %u, \"things\": %u, \"things_shown\": %u, "
                  "\"textures\": %u, \"flats\": %u, \"sprites\": %u, \"movers\": %u, \"start\": [%d, %d, %g]}",
                  level, num_vertexes, num_linedefs, num_sidedefs, num_sectors, num_segs, num_subsectors, num_nodes,
                  num_things, tobjs_made, textures_composed(), flats_loaded(), sprite_names_decoded(), movers_made(),
                  start_x >> 16, start_y >> 16, (double)start_angle * 360.0 / 65536.0);
    return buf;
}
