// Turning a pick's owner into the level's records and names.
#include "shell/pick_answer.h"

#include <cstdio>

#include "anim/generalized_types.h"
#include "anim/surface_cycles.h"
#include "base/error.h"
#include "level/records.h"
#include "level/sector_transfers.h"
#include "level/thing_filter.h"
#include "level/thing_types.h"
#include "level/translucent_lines.h"
#include "surfaces/flats.h"
#include "surfaces/sprites.h"
#include "surfaces/textures.h"

namespace {

// Turns the state a pick left behind into a pick_answer, then puts that answer into words.
// describe_pick reads the global pick, unpacks its owner or looks up the hole's owner, and lets
// describe_wall, describe_thing or sector_record copy what the level's arrays say. pick_text and
// pick_line work from the finished answer alone, so they can run after the pick has moved on,
// while describe_pick must run before that. The has_ flags tell the formatters which parts were
// filled.
std::string flat_text(flat_handle h) { return (flat_unknown(h) ? "unknown flat " : "") + shown_text(flat_name(h)); }

// Both flats go through flat_now before they are named, so an animated flat is reported by the
// picture showing now and not by the name in the sector record.
picked_sector sector_record(uint32_t index) {
    const sector& s = sectors[index];
    return {index,
            s.floor_height,
            s.ceiling_height,
            flat_text(flat_now(get_handle(s.floor_flat))),
            flat_text(flat_now(get_handle(s.ceiling_flat))),
            s.light,
            s.special,
            s.tag};
}

// The line's side and part, with the side's texture for that part and the
// sectors on both sides.
void describe_wall(pick_answer& a, uint32_t line, uint16_t side, wall_part part) {
    a.has_line = true;
    a.line = line;
    a.side = side;
    a.part = part;
    const linedef& l = linedefs[line];
    a.line_special = l.special;
    a.line_special_words = generalized_words(l.special);
    a.line_tag = l.tag;
    // Only a middle part is asked for a blend table; for an upper or lower part of the same line,
    // translucent stays false.
    if (part == wall_part::middle && line_blend_table(line)) {
        a.translucent = true;
        a.translucent_by = translucent_lines[line].by;
        a.blend_table = translucent_lines[line].table_name;
    }
    // side picks which sidedef is the picked one: with side 1, own is left_side and other is
    // right_side. Everything below reads the texture and offsets from own, and uses other only for
    // the sector behind.
    const uint16_t own = side ? l.left_side : l.right_side, other = side ? l.right_side : l.left_side;
    // Without a sidedef there is no texture or sector to read. The line's number, special and tag
    // are already filled, and has_sector stays false so that the text leaves the sectors out.
    if (own == NO_SIDE) return;
    const sidedef& s = sidedefs[own];
    const char* field = part == wall_part::upper   ? s.upper_texture
                        : part == wall_part::lower ? s.lower_texture
                                                   : s.middle_texture;
    // A middle part gets no bit, so the test below can't mark it as borrowed.
    const uint8_t borrowed_bit = part == wall_part::upper   ? SIDE_UPPER_BORROWED
                                 : part == wall_part::lower ? SIDE_LOWER_BORROWED
                                                            : 0;
    // side_borrowed may be null, which counts as nothing borrowed.
    a.borrowed = side_borrowed && (side_borrowed[own] & borrowed_bit);
    // The picture shown now, for an animated one.
    a.texture = a.borrowed ? "" : shown_text(texture_name(texture_now(get_handle(field))));
    // A borrowed part has no name of its own to look up, so it is reported as missing and not as
    // unknown.
    a.unknown_texture = !a.borrowed && texture_unknown(get_handle(field));
    a.x_offset = s.x_offset;
    a.y_offset = s.y_offset;
    a.has_sector = true;
    a.sector = sector_record(s.sector);
    // One-sided lines stop here with has_back false.
    if (other != NO_SIDE) {
        a.has_back = true;
        a.back = sector_record(sidedefs[other].sector);
    }
}

void describe_thing(pick_answer& a, uint32_t index) {
    // The index finds the level's record, but the frame and rotation below come from the global
    // pick, because they belong to the drawn picture and not to the thing's record.
    const thing& t = things[index];
    a.thing = index;
    a.type = t.type;
    const char* name = thing_type_name(t.type);
    a.type_name = name ? name : "unknown type";
    const char* sprite = thing_sprite_name(t.type);
    a.sprite = sprite ? sprite : "";
    a.thing_x = t.x;
    a.thing_y = t.y;
    a.angle = t.facing;
    a.flags = t.flags;
    a.flags_words = thing_flags_words(t.flags);
    // Frames count from 0 in the pick and are shown as letters: 0 gives A, 2 gives C.
    a.frame = (char)('A' + pick.thing_frame);
    // From the pick's count from 0 to the shown count from 1.
    a.rotation = pick.thing_rotation + 1;
}

// The transfer line that lights a sector's floor or ceiling, or gives it
// its sky, in words ("" when none does); the sky's picture, then, in sky.
std::string changed_by_line(owner_kind kind, uint32_t s, std::string& sky) {
    // A null table means that no sector has a transfer.
    if (!sector_transfers) return "";
    const sector_transfer& t = sector_transfers[s];
    // Each sector keeps three separate lines, so one lit by a floor transfer still answers "" when
    // its ceiling is asked about.
    const uint32_t line = kind == owner_kind::floor     ? t.floor_light_line
                          : kind == owner_kind::ceiling ? t.ceiling_light_line
                                                        : t.sky_line;
    if (line == NO_TRANSFER) return "";
    const linedef& l = linedefs[line];
    // The transfer's values sit on the line's front side: the upper texture and offsets for a sky,
    // the sector whose light is used for a floor or ceiling.
    const sidedef& front = sidedefs[l.right_side];
    char text[160];
    if (kind == owner_kind::sky) {
        const texture_handle h = get_handle(front.upper_texture);
        // When the handle has no texture, sky is left untouched and the caller keeps the name it
        // had put there.
        if (!texture_of(h)) return "";
        sky = shown_text(texture_name(texture_now(h)));
        std::snprintf(text, sizeof text, "sky from line %u (%u%s), offsets %d,%d", line, l.special,
                      l.special == MIRRORED_SKY_LINE ? ", mirrored" : "", front.x_offset, front.y_offset);
    } else {
        std::snprintf(text, sizeof text, "lit by line %u (%u) with the light of sector %u, %d", line, l.special,
                      front.sector, sectors[front.sector].light);
    }
    return text;
}

std::string sector_text(const picked_sector& s) {
    char text[256];
    std::snprintf(text, sizeof text, "sector %u: floor %d %s, ceiling %d %s, light %d, special %d, tag %d", s.index,
                  s.floor_height, s.floor_flat.c_str(), s.ceiling_height, s.ceiling_flat.c_str(), s.light, s.special,
                  s.tag);
    return text;
}

// "texture NAME", "unknown texture NAME" or "texture missing".
std::string texture_text(const pick_answer& a) {
    if (a.unknown_texture) return "unknown texture " + a.texture;
    return "texture " +
           (a.texture.empty() ? (a.borrowed ? "missing (drawn with the middle texture)" : "missing") : a.texture);
}

std::string wall_text(const pick_answer& a) {
    char text[384];
    const std::string words = a.line_special_words.empty() ? "" : " (" + a.line_special_words + ")";
    std::snprintf(text, sizeof text, "line %u %s %s, %s, offsets %d,%d, line special %d%s, tag %d", a.line,
                  a.side ? "back" : "front", wall_part_name(a.part), texture_text(a).c_str(), a.x_offset, a.y_offset,
                  a.line_special, words.c_str(), a.line_tag);
    // The pieces below are added to a string, so the size of text limits only the first line.
    std::string out = text;
    if (a.translucent)
        out += ", translucent by line " + std::to_string(a.translucent_by) + " (260) through " +
               (a.blend_table.empty() ? std::string("the table made from the palette") : a.blend_table);
    if (a.has_sector) out += "\n  this side's " + sector_text(a.sector);
    if (a.has_back) out += "\n  other side's " + sector_text(a.back);
    return out;
}

}  // namespace

const char* owner_kind_name(owner_kind kind) {
    switch (kind) {
        case owner_kind::wall: return "wall";
        case owner_kind::floor: return "floor";
        case owner_kind::ceiling: return "ceiling";
        case owner_kind::sky: return "sky";
        case owner_kind::thing: return "thing";
        default: return "nothing";
    }
}

pick_answer describe_pick(bool answered) {
    // Zeroed throughout, so every has_ flag is false and every name empty until a branch below
    // fills it.
    pick_answer a{};
    a.x = pick.x;
    a.y = pick.y;
    a.answered = answered;
    if (!answered) return a;
    a.painted = pick.painted;
    if (!pick.painted) {
        a.kind = owner_kind::nothing;
        // May be null for a hole that no part was given to; the answer then has neither line nor
        // sector and reads as a plain hole.
        const hole_owner* h = hole_owner_at(pick.x, pick.y);
        if (h && h->surface == hole_surface::wall) {
            describe_wall(a, h->linedef, h->side, h->part);
        } else if (h) {
            a.has_sector = true;
            // For a floor or ceiling hole, the field called linedef holds a sector index.
            a.sector = sector_record(h->linedef);
            a.hole_plane = h->surface;
        }
        return a;
    }
    const pixel_owner o = unpack_owner(pick.owner);
    a.kind = o.kind;
    switch (o.kind) {
        case owner_kind::wall: describe_wall(a, o.index, o.side, o.part); break;
        case owner_kind::floor:
        case owner_kind::ceiling:
        case owner_kind::sky:
            a.has_sector = true;
            a.sector = sector_record(o.index);
            // The level's usual sky goes in first, because changed_by_line overwrites it when a
            // transfer line gives this sector another one. For floors and ceilings texture stays
            // empty.
            if (o.kind == owner_kind::sky) a.texture = shown_text(texture_name(sky_texture));
            a.changed_by = changed_by_line(o.kind, o.index, a.texture);
            break;
        case owner_kind::thing: describe_thing(a, o.index); break;
        default: break;
    }
    return a;
}

std::string pick_text(const pick_answer& a) {
    char head[64];
    std::snprintf(head, sizeof head, "pick %d,%d: ", a.x, a.y);
    std::string out = head;
    // The checks run from answered to painted to kind, since kind says nothing useful until the
    // first two hold.
    if (!a.answered) return out + "outside the view";
    if (!a.painted) {
        out += "nothing (a hole)";
        if (a.has_line) out += ", seen through " + wall_text(a);
        // describe_wall sets has_sector too, so without the has_line test a wall hole would be
        // described twice.
        if (!a.has_line && a.has_sector)
            out += std::string(", seen through the ") + (a.hole_plane == hole_surface::floor ? "floor" : "ceiling") +
                   " of " + sector_text(a.sector);
        return out;
    }
    char text[256];
    switch (a.kind) {
        case owner_kind::wall: return out + "wall, " + wall_text(a);
        case owner_kind::floor:
        case owner_kind::ceiling:
            return out + owner_kind_name(a.kind) + " of " + sector_text(a.sector) +
                   (a.changed_by.empty() ? "" : ", " + a.changed_by);
        case owner_kind::sky:
            return out + "sky " + a.texture + ", over " + sector_text(a.sector) +
                   (a.changed_by.empty() ? "" : ", " + a.changed_by);
        case owner_kind::thing:
            // Flags appear twice, as the level's number and then in words after the formatted
            // part.
            std::snprintf(text, sizeof text,
                          "thing %u: type %d (%s) at %d,%d angle %d, sprite %s frame %c rotation %d, flags %d", a.thing,
                          a.type, a.type_name.c_str(), a.thing_x, a.thing_y, a.angle, a.sprite.c_str(), a.frame,
                          a.rotation, a.flags);
            return out + text + " (" + a.flags_words + ")";
        default: return out + "something QAX cannot name";
    }
}

std::string pick_line(const pick_answer& a) {
    char text[160];
    if (!a.answered) return "pick: outside the view";
    // Worked out before the branches for the painted wall's use. A borrowed texture has an empty
    // name and so also reads "missing".
    const std::string texture =
        a.texture.empty() ? "missing" : (a.unknown_texture ? "unknown texture " : "") + a.texture;
    if (!a.painted && a.has_line)
        std::snprintf(text, sizeof text, "hole: line %u %s %s %s", a.line, a.side ? "back" : "front",
                      wall_part_name(a.part), a.unknown_texture ? ("unknown texture " + a.texture).c_str() : "missing");
    else if (!a.painted && a.has_sector)
        std::snprintf(text, sizeof text, "hole: sector %u %s %s", a.sector.index,
                      a.hole_plane == hole_surface::floor ? "floor" : "ceiling",
                      (a.hole_plane == hole_surface::floor ? a.sector.floor_flat : a.sector.ceiling_flat).c_str());
    else if (!a.painted)
        std::snprintf(text, sizeof text, "hole");
    else if (a.kind == owner_kind::wall)
        std::snprintf(text, sizeof text, "line %u %s %s %s%s, sector %u", a.line, a.side ? "back" : "front",
                      wall_part_name(a.part), texture.c_str(), a.translucent ? " translucent" : "", a.sector.index);
    else if (a.kind == owner_kind::floor || a.kind == owner_kind::ceiling)
        std::snprintf(text, sizeof text, "sector %u %s %d %s light %d", a.sector.index, owner_kind_name(a.kind),
                      a.kind == owner_kind::floor ? a.sector.floor_height : a.sector.ceiling_height,
                      (a.kind == owner_kind::floor ? a.sector.floor_flat : a.sector.ceiling_flat).c_str(),
                      a.sector.light);
    else if (a.kind == owner_kind::sky)
        std::snprintf(text, sizeof text, "sky %s, sector %u", a.texture.c_str(), a.sector.index);
    else if (a.kind == owner_kind::thing)
        std::snprintf(text, sizeof text, "thing %u: %s (%d), %s", a.thing, a.type_name.c_str(), a.type,
                      a.flags_words.c_str());
    else
        std::snprintf(text, sizeof text, "something QAX cannot name");
    // Anything past 159 characters has been cut by snprintf, which keeps the result to one bounded
    // line.
    return text;
}
