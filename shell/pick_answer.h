// What a pick found, in the level's own terms: the line, side and part of
// a wall with its texture and both sectors, a floor's or ceiling's sector,
// the sky, a thing, or a hole with the part that let the eye through.
#pragma once
#include <cstdint>
#include <string>

#include "render/pick.h"

struct picked_sector {
    uint32_t index;
    int floor_height, ceiling_height;
    std::string floor_flat, ceiling_flat;  // "unknown flat NAME" when no file holds it
    int light, special, tag;
};

struct pick_answer {
    int32_t x, y;
    bool answered;  // false: the pixel lies outside the view
    bool painted;   // false: a hole, nothing wrote the pixel
    owner_kind kind;
    // A wall, or the part a hole was given to (has_line).
    bool has_line;
    uint32_t line;
    uint16_t side;  // 0 front, 1 back
    wall_part part;
    std::string texture;   // "" when missing
    bool unknown_texture;  // named, but no file can make it: a hole
    bool borrowed;         // missing, drawn with the side's middle texture
    int x_offset, y_offset;
    int line_special, line_tag;
    std::string line_special_words;  // a generalized special in words, else ""
    // A middle texture mixed with what lies behind it: the 260 line that
    // made it so and its table's lump ("" for the one made from the palette).
    bool translucent;
    uint32_t translucent_by;
    std::string blend_table;
    // A wall's own sector and the one behind it; a floor's, ceiling's or
    // the sky's sector.
    bool has_sector, has_back;
    picked_sector sector, back;
    // A hole given to a floor or ceiling whose flat is unknown (the
    // sector), rather than to a wall part.
    hole_surface hole_plane;
    // A floor, ceiling or sky that a Boom line changes: which line and
    // how, "" when none does.
    std::string changed_by;
    // A thing.
    uint32_t thing;
    int type;
    std::string type_name, sprite;
    int thing_x, thing_y, angle;
    int flags;                // as the level holds them
    std::string flags_words;  // "easy, medium, hard, ambush, not in single player"
    char frame;               // 'A' on
    int rotation;             // 1 to 8, 1 facing the eye
};

// The answer to the pick the last frame made (end_pick's result given as
// answered).
pick_answer describe_pick(bool answered);
// Every field, a few lines (for the terminal and qax-render).
std::string pick_text(const pick_answer& a);
// One short line (for the frame).
std::string pick_line(const pick_answer& a);
const char* owner_kind_name(owner_kind kind);
