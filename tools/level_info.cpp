// A level's record and surface counts as one JSON object.
#include "tools/level_info.h"

#include <cstdio>
#include <map>

#include "anim/generalized_types.h"
#include "anim/movers.h"
#include "base/error.h"
#include "level/boom_specials.h"
#include "level/map_info.h"
#include "level/node_builder.h"
#include "level/nodes.h"
#include "level/records.h"
#include "level/unknown_names.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

std::string level_markers_text() {
    std::string out;
    for (const level_marker& m : level_markers()) {
        // A set may hold a marker in more than one file: each line names
        // its file as the list does.
        out += shown_text(m.name) + '\t' + shown_text(wad_file_name(m.slot));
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

namespace {

// Each generalized line type the level uses, with the count of its lines;
// each generalized sector type (one with bits above the classic effect's),
// with its classic effect and the count of its sectors.
void add_generalized_counts(nlohmann::ordered_json& j) {
    std::map<uint16_t, uint32_t> lines, sector_types;
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (is_generalized(linedefs[i].special)) lines[linedefs[i].special]++;
    for (uint32_t i = 0; i < num_sectors; i++)
        if (sectors[i].special != classic_sector_effect(sectors[i].special)) sector_types[sectors[i].special]++;
    j["generalized_lines"] = nlohmann::ordered_json::array();
    for (const auto& [special, count] : lines)
        j["generalized_lines"].push_back({{"special", special}, {"is", generalized_words(special)}, {"lines", count}});
    j["generalized_sectors"] = nlohmann::ordered_json::array();
    for (const auto& [special, count] : sector_types)
        j["generalized_sectors"].push_back(
            {{"special", special}, {"classic_effect", classic_sector_effect(special)}, {"sectors", count}});
}

// Each Boom, MBF or MBF21 line special the level uses, with the count of
// its lines and whether QAX draws what it does.
void add_boom_counts(nlohmann::ordered_json& j) {
    std::map<uint16_t, uint32_t> lines;
    for (uint32_t i = 0; i < num_linedefs; i++)
        if (boom_special_of(linedefs[i].special)) lines[linedefs[i].special]++;
    j["boom_lines"] = nlohmann::ordered_json::array();
    for (const auto& [special, count] : lines) {
        const boom_special& b = *boom_special_of(special);
        j["boom_lines"].push_back(
            {{"special", special}, {"is", b.what}, {"lines", count}, {"drawn", boom_drawn_word(b.drawn)}});
    }
}

}  // namespace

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
    // Names no file holds: each a hole or an unseen thing.
    const unknown_name_counts& unknown = unknown_names_found();
    j["unknown_textures"] = unknown.textures;
    j["unknown_flats"] = unknown.flats;
    j["unknown_sprites"] = unknown.sprites;
    j["start"] = {start_x >> 16, start_y >> 16, (double)start_angle * 360.0 / 65536.0};
    if (!nodes_built_note().empty()) {
        j["nodes_build_ms"] = nodes_build_ms();
        j["nodes_build_work"] = node_build_work();
    }
    add_generalized_counts(j);
    add_boom_counts(j);
    return json_text(j);
}
