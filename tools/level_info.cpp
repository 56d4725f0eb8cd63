// A level's record and surface counts as one JSON object.
#include "tools/level_info.h"

#include <cstdio>

#include "anim/movers.h"
#include "base/error.h"
#include "level/map_info.h"
#include "level/nodes.h"
#include "level/records.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

std::string level_markers_text() {
    std::string out;
    for (const level_marker& m : level_markers()) {
        out += shown_text(m.name);
        const std::string title = level_title(m.name);
        if (!title.empty()) out += '\t' + shown_text(title);
        out += '\n';
    }
    return out;
}

std::string json_text(const nlohmann::ordered_json& j) {
    // A name that is not UTF-8 is shown with replacement characters rather
    // than refused.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string level_info_json(const char* level) {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["level_name"] = level_title(level);
    j["sky"] = texture_name(sky_texture);
    j["node_format"] = node_format();
    j["vertexes"] = num_vertexes;
    j["linedefs"] = num_linedefs;
    j["sidedefs"] = num_sidedefs;
    j["sectors"] = num_sectors;
    j["segs"] = num_segs;
    j["subsectors"] = num_subsectors;
    j["nodes"] = num_nodes;
    j["things"] = num_things;
    j["things_shown"] = tobjs_made;
    j["textures"] = textures_composed();
    j["flats"] = flats_loaded();
    j["sprites"] = sprite_names_decoded();
    j["movers"] = movers_made();
    j["start"] = {start_x >> 16, start_y >> 16, (double)start_angle * 360.0 / 65536.0};
    return json_text(j);
}
