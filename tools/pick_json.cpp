// The fields of a pick, as qax-render --json prints them.
#include "tools/pick_json.h"

namespace {

// An ordered_json keeps its keys in the order they are first set, so these assignments fix the
// order in which the fields print. The same keys serve the near sector and the one behind the
// line.
nlohmann::ordered_json sector_json(const picked_sector& s) {
    nlohmann::ordered_json j;
    j["sector"] = s.index;
    j["floor_height"] = s.floor_height;
    j["floor_flat"] = s.floor_flat;
    j["ceiling_height"] = s.ceiling_height;
    j["ceiling_flat"] = s.ceiling_flat;
    j["light"] = s.light;
    j["special"] = s.special;
    j["tag"] = s.tag;
    return j;
}

// Called just when the answer has a line. The texture and the blend table are always-present keys
// within their block, null when their name is empty, while line_special_words is left out when
// there are none.
void add_line(nlohmann::ordered_json& j, const pick_answer& a) {
    j["line"] = a.line;
    // Any nonzero side is the back; 0 is the front.
    j["side"] = a.side ? "back" : "front";
    j["part"] = wall_part_name(a.part);
    j["texture"] = a.texture.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.texture);
    j["texture_borrowed"] = a.borrowed;
    j["texture_unknown"] = a.unknown_texture;
    j["x_offset"] = a.x_offset;
    j["y_offset"] = a.y_offset;
    j["line_special"] = a.line_special;
    if (!a.line_special_words.empty()) j["line_special_words"] = a.line_special_words;
    j["line_tag"] = a.line_tag;
    if (a.translucent) {
        j["translucent_by"] = a.translucent_by;
        j["blend_table"] = a.blend_table.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.blend_table);
    }
}

}  // namespace

// The keys present depend on the answer, so a reader of the JSON has to look at kind, and test for
// the optional ones.
nlohmann::ordered_json pick_json(const pick_answer& a) {
    nlohmann::ordered_json j;
    j["x"] = a.x;
    j["y"] = a.y;
    // A point without an answer gives just x, y and kind.
    if (!a.answered) {
        j["kind"] = "outside";
        return j;
    }
    j["kind"] = a.painted ? owner_kind_name(a.kind) : "hole";
    if (a.has_line) add_line(j, a);
    // Setting a key again replaces its value in place, so this also overrides a texture that
    // add_line has set.
    if (a.kind == owner_kind::sky) j["texture"] = a.texture;
    // A hole without a line lies in a floor or ceiling, so its plane is named along with the
    // sector.
    if (!a.painted && !a.has_line && a.has_sector) {
        j["plane"] = a.hole_plane == hole_surface::floor ? "floor" : "ceiling";
        j["sector"] = sector_json(a.sector);
    } else if (a.has_sector) {
        // An unpainted answer reaching this branch has a line, so its sector is one side of that
        // line, as for a wall. Other kinds, a thing for example, give it as plain sector.
        j[a.kind == owner_kind::wall || !a.painted ? "this_side" : "sector"] = sector_json(a.sector);
    }
    if (a.has_back) j["other_side"] = sector_json(a.back);
    if (a.kind == owner_kind::thing) {
        j["thing"] = a.thing;
        j["type"] = a.type;
        j["type_name"] = a.type_name;
        j["thing_x"] = a.thing_x;
        j["thing_y"] = a.thing_y;
        j["angle"] = a.angle;
        j["sprite"] = a.sprite;
        // Made a one-character string, since a bare char would go into the JSON as a number.
        j["frame"] = std::string(1, a.frame);
        j["rotation"] = a.rotation;
        j["flags"] = a.flags;
        j["flags_words"] = a.flags_words;
    }
    return j;
}
