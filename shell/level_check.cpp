// The level check: each kind of finding from the copy of the level as it
// loaded.
#include "shell/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "level/thing_types.h"
#include "shell/check_parts.h"
#include "shell/line_crossings.h"
#include "surfaces/flats.h"
#include "surfaces/name_cache.h"
#include "surfaces/textures.h"

namespace {

// Checks a loaded level for mistakes and lists each one with a message and a place to jump to.
// take_check_input first copies the level's arrays and works out how far the movers can take each
// floor and ceiling; check_level then runs its passes over that copy, each appending to one shared
// list, so the order of the calls is the order of the findings. The missing parts found this way
// are candidates by height range only. keep_parts_that_show narrows them by stepping the movers of
// the live level, so it must run while the same level is still loaded, and it puts the level's
// state back afterwards.
const char* const kind_names[CHECK_KINDS] = {
    "unknown texture", "unknown flat",   "missing part", "unclosed sector", "zero-length line", "crossing lines",
    "unused vertex",   "unanswered tag", "missing tag",  "thing outside",   "thing in a wall",  "floor above ceiling"};
// Both tables are indexed by the numeric value of a check_kind, so their entries must stay in the
// enum's order and a new kind needs an entry in each.
const char* const kind_keys[CHECK_KINDS] = {
    "unknown_texture", "unknown_flat",   "missing_part", "unclosed_sector", "zero_length_line", "crossing_lines",
    "unused_vertex",   "unanswered_tag", "missing_tag",  "thing_outside",   "thing_in_wall",    "floor_above_ceiling"};

// Leaves has_side and has_part false, so the target means the whole element.
goto_target target_of(goto_kind kind, uint32_t index) {
    goto_target t;
    t.kind = kind;
    t.index = index;
    return t;
}

// Both flags are set because side and part count only when they are marked as named.
goto_target line_part(uint32_t line, uint16_t side, wall_part part) {
    goto_target t = target_of(goto_kind::line, line);
    t.has_side = t.has_part = true;
    t.side = side;
    t.part = part;
    return t;
}

// Rounds to hundredths, and %g drops trailing zeros: 64.0 gives "64" and 12.3456 gives "12.35".
std::string at_text(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g,%g)", std::round(x * 100) / 100, std::round(y * 100) / 100);
    return text;
}

}  // namespace

// Fills only what every kind of finding has. missing_part adds the line, side and part to its
// entry afterwards.
void add_check_entry(std::vector<check_entry>& out, check_kind kind, const std::string& element,
                     const std::string& message, const goto_target& target) {
    check_entry e;
    e.kind = kind;
    e.element = element;
    e.message = message;
    e.target = target;
    out.push_back(e);
}

namespace {

// One run of the check. It refers to the input without copying it, so the input must outlive it,
// and its passes read the level only through that input, never from the live arrays.
struct checker {
    const check_input& in;
    std::vector<check_entry> out;

    void add(check_kind kind, const std::string& element, const std::string& message, const goto_target& t) {
        add_check_entry(out, kind, element, message, t);
    }
    // Needs both the flag and a left side. A line with only one of the two is treated as
    // one-sided, so missing_parts looks at nothing but its front middle.
    bool two_sided(const linedef& l) const { return (l.flags & LINE_TWO_SIDED) && l.left_side != NO_SIDE; }
    uint32_t sector_of_side(uint16_t side) const { return in.sides[side].sector; }
    // Coordinates are 16.16 fixed point: 98304 / 65536.0 is 1.5 map units.
    double vx(uint32_t v) const { return in.vertexes[v].x / 65536.0; }
    double vy(uint32_t v) const { return in.vertexes[v].y / 65536.0; }

    void unknown_names();
    void missing_parts();
    void missing_part(uint32_t line, uint16_t side, wall_part part, uint32_t front, uint32_t back);
    void unclosed_sectors();
    void zero_length_lines();
    void crossing_lines();
    void unused_vertexes();
    void floors_above_ceilings();
};

void checker::unknown_names() {
    for (bool flat : {false, true})
        for (const check_input::unknown_name& u : in.unknown) {
            // The outer loop puts all textures before all flats. Names without users are passed
            // over, which is what makes users[0] below valid as the place to jump to.
            if (u.flat != flat || u.users.empty()) continue;
            std::string users;
            // Names the first eight users and counts the rest: 11 users end in "and 3 more".
            for (size_t i = 0; i < u.users.size() && i < 8; i++) users += (i ? ", " : "") + goto_text(u.users[i]);
            if (u.users.size() > 8) users += " and " + std::to_string(u.users.size() - 8) + " more";
            add(flat ? check_kind::unknown_flat : check_kind::unknown_texture, goto_text(u.users[0]),
                std::string(flat ? "unknown flat " : "unknown texture ") + u.name + ", used by " + users, u.users[0]);
        }
}

// front is the sector the side faces and back the one across the line; for a one-sided middle the
// caller passes the same sector twice. The heights quoted are the extremes that made the part a
// candidate, not those at one moment.
void checker::missing_part(uint32_t line, uint16_t side, wall_part part, uint32_t front, uint32_t back) {
    const char* name = wall_part_name(part);
    const std::string element = "line " + std::to_string(line) + (side ? " back " : " front ") + name;
    std::string why;
    if (part == wall_part::middle)
        why = "a one-sided wall without a middle texture (sector " + std::to_string(front) + ")";
    else if (part == wall_part::lower)
        why = "no lower texture where sector " + std::to_string(back) + "'s floor (up to " +
              std::to_string(in.floor_high[back]) + ") stands above sector " + std::to_string(front) + "'s (down to " +
              std::to_string(in.floor_low[front]) + ")";
    else
        why = "no upper texture where sector " + std::to_string(back) + "'s ceiling (down to " +
              std::to_string(in.ceiling_low[back]) + ") hangs below sector " + std::to_string(front) + "'s (up to " +
              std::to_string(in.ceiling_high[front]) + ")";
    add(check_kind::missing_part, element, why, line_part(line, side, part));
    // out.back() is the entry just added, so nothing may be appended in between. part_height later
    // reads these three fields to measure the part in the live level.
    out.back().line = line;
    out.back().side = side;
    out.back().part = part;
}

// The parts that can show without a texture, as the frames draw them: a
// one-sided wall's middle, a step's lower part on the side of the lower
// floor, its upper part on the side of the higher ceiling unless both
// ceilings are sky (or both floors, for the lower), at any height the
// movers take them to.
void checker::missing_parts() {
    for (uint32_t i = 0; i < in.lines.size(); i++) {
        const linedef& l = in.lines[i];
        if (!two_sided(l)) {
            const uint32_t f = sector_of_side(l.right_side);
            // Uses the highest ceiling and the lowest floor, so a closed door sector that opens is
            // still a candidate although its height is 0 at load.
            if (get_handle(in.sides[l.right_side].middle_texture) == 0 && in.ceiling_high[f] > in.floor_low[f])
                missing_part(i, 0, wall_part::middle, f, f);
            continue;
        }
        // Each side is judged from its own sector, f being the one it faces and b the one behind.
        // A step is thus tested in both directions, and the comparisons below pick the side that
        // sees it.
        for (uint16_t side = 0; side < 2; side++) {
            const sidedef& s = in.sides[side ? l.left_side : l.right_side];
            const uint32_t f = s.sector, b = sector_of_side(side ? l.right_side : l.left_side);
            const sector &fs = in.sectors[f], &bs = in.sectors[b];
            // Handle 0 means something different in each field: sky for a flat, no texture for a
            // side's part.
            const bool floors_sky = get_handle(fs.floor_flat) == 0 && get_handle(bs.floor_flat) == 0;
            const bool ceilings_sky = get_handle(fs.ceiling_flat) == 0 && get_handle(bs.ceiling_flat) == 0;
            // The two extremes may belong to different moments. If both ceilings move between 0
            // and 128 together, 128 > 0 makes a candidate though no gap ever opens;
            // keep_parts_that_show drops such parts.
            if (get_handle(s.upper_texture) == 0 && !ceilings_sky && in.ceiling_high[f] > in.ceiling_low[b])
                missing_part(i, side, wall_part::upper, f, b);
            if (get_handle(s.lower_texture) == 0 && !floors_sky && in.floor_high[b] > in.floor_low[f])
                missing_part(i, side, wall_part::lower, f, b);
        }
    }
}

// A sector is closed when its lines (those with it on one side only) run
// round it: at every point as many of them, taken with the sector on their
// right, arrive as leave.
void checker::unclosed_sectors() {
    // For each sector and point, the lines leaving minus the lines arriving. In a closed ring
    // every point gets +1 from one line and -1 from another and ends at 0; a missing line leaves
    // +1 at one of its ends and -1 at the other.
    std::unordered_map<uint64_t, int> balance;
    auto key = [](uint32_t s, int32_t x, int32_t y) {
        // Packs the sector into the top 32 bits, then x and y in whole map units, 16 bits each,
        // dropping the fractions. An x of -64 is stored as 65472 and comes back as -64 through the
        // int16_t cast below.
        return (uint64_t)s << 32 | (uint64_t)(uint16_t)(x >> 16) << 16 | (uint16_t)(y >> 16);
    };
    for (const linedef& l : in.lines) {
        const uint32_t right = sector_of_side(l.right_side);
        const uint32_t left = l.left_side != NO_SIDE ? sector_of_side(l.left_side) : UINT32_MAX;
        // A line with the same sector on both sides is no part of its boundary, and would only add
        // and subtract at the same points.
        if (right == left) continue;
        const vertex &a = in.vertexes[l.start_vertex], &b = in.vertexes[l.end_vertex];
        balance[key(right, a.x, a.y)]++;
        balance[key(right, b.x, b.y)]--;
        // Seen from the left sector the line runs the other way, so its start and end swap roles.
        if (left != UINT32_MAX) {
            balance[key(left, b.x, b.y)]++;
            balance[key(left, a.x, a.y)]--;
        }
    }
    std::vector<std::vector<std::pair<int, int>>> open(in.sectors.size());
    for (const auto& [k, n] : balance)
        if (n != 0 && (k >> 32) < open.size())
            open[(size_t)(k >> 32)].push_back({(int16_t)(uint16_t)(k >> 16), (int16_t)(uint16_t)k});
    for (uint32_t s = 0; s < open.size(); s++) {
        if (open[s].empty()) continue;
        // The map is unordered, so without sorting the points named in the message could differ
        // between runs.
        std::sort(open[s].begin(), open[s].end());
        std::string ends;
        for (size_t i = 0; i < open[s].size() && i < 4; i++)
            ends += (i ? ", " : "") + at_text(open[s][i].first, open[s][i].second);
        if (open[s].size() > 4) ends += " and " + std::to_string(open[s].size() - 4) + " more";
        add(check_kind::unclosed_sector, "sector " + std::to_string(s), "not closed: its lines end alone at " + ends,
            target_of(goto_kind::sector, s));
    }
}

void checker::zero_length_lines() {
    for (uint32_t i = 0; i < in.lines.size(); i++) {
        const linedef& l = in.lines[i];
        const vertex &a = in.vertexes[l.start_vertex], &b = in.vertexes[l.end_vertex];
        // Compares the full fixed-point values, so a line shorter than one unit but not of zero
        // length is not reported.
        if (a.x == b.x && a.y == b.y)
            add(check_kind::zero_length_line, "line " + std::to_string(i),
                "no length: both ends at " + at_text(vx(l.start_vertex), vy(l.start_vertex)),
                target_of(goto_kind::line, i));
    }
}

void checker::crossing_lines() {
    // Each crossing gives one finding, placed at line a; line b appears only in the message.
    for (const line_crossing& c : find_line_crossings(in.vertexes, in.lines))
        add(check_kind::crossing_lines, "line " + std::to_string(c.a),
            std::string(c.overlapping ? "lies over line " : "crosses line ") + std::to_string(c.b) + " at " +
                at_text(c.x, c.y),
            target_of(goto_kind::line, c.a));
}

void checker::unused_vertexes() {
    // Starts from the vertexes the segs use, so a point that only splits a line for the segs is
    // not reported, although no line ends there.
    std::vector<uint8_t> used = in.vertex_in_segs;
    used.resize(in.vertexes.size(), 0);
    for (const linedef& l : in.lines) used[l.start_vertex] = used[l.end_vertex] = 1;
    for (uint32_t v = 0; v < used.size(); v++)
        if (!used[v])
            add(check_kind::unused_vertex, "vertex " + std::to_string(v),
                "at " + at_text(vx(v), vy(v)) + ", used by no line", target_of(goto_kind::vertex, v));
}

void checker::floors_above_ceilings() {
    for (uint32_t s = 0; s < in.sectors.size(); s++) {
        const sector& x = in.sectors[s];
        // Looks at the heights in the copy, not at the movers' ranges. Equal heights, as in a
        // closed door, are accepted.
        if (x.floor_height > x.ceiling_height)
            add(check_kind::floor_above_ceiling, "sector " + std::to_string(s),
                "its floor (" + std::to_string(x.floor_height) + ") stands above its ceiling (" +
                    std::to_string(x.ceiling_height) + ")",
                target_of(goto_kind::sector, s));
    }
}

// A texture and a flat of the same name get separate entries. The returned reference lasts only
// until the next name is added, so callers use it at once.
check_input::unknown_name& name_entry(check_input& in, const std::string& name, bool flat) {
    for (check_input::unknown_name& u : in.unknown)
        if (u.flat == flat && u.name == name) return u;
    in.unknown.push_back({name, flat, {}});
    return in.unknown.back();
}

// The names no file holds (loaded as named holes), with the line parts and
// sectors that use them, in the order first met.
void take_unknown_names(check_input& in) {
    for (uint32_t i = 0; i < in.lines.size(); i++)
        for (uint16_t side = 0; side < 2; side++) {
            const uint16_t s = side ? in.lines[i].left_side : in.lines[i].right_side;
            if (s == NO_SIDE || s >= in.sides.size()) continue;
            const sidedef& d = in.sides[s];
            const std::pair<const char*, wall_part> parts[] = {{d.upper_texture, wall_part::upper},
                                                               {d.middle_texture, wall_part::middle},
                                                               {d.lower_texture, wall_part::lower}};
            for (const auto& [field, part] : parts) {
                const texture_handle h = get_handle(field);
                if (!texture_unknown(h)) continue;
                const std::string patch = unknown_texture_patch(h);
                // The patch becomes part of the name that entries are grouped by, so the message
                // can say why the texture is unknown.
                const std::string name =
                    texture_name(h) + (patch.empty() ? "" : " (its patch " + patch + " is in no file)");
                name_entry(in, name, false).users.push_back(line_part(i, side, part));
            }
        }
    for (uint32_t s = 0; s < in.sectors.size(); s++)
        for (const char* field : {in.sectors[s].floor_flat, in.sectors[s].ceiling_flat}) {
            const flat_handle h = get_handle(field);
            if (!flat_unknown(h)) continue;
            std::vector<goto_target>& users = name_entry(in, flat_name(h), true).users;
            // A sector whose floor and ceiling share an unknown flat is listed once. Comparing
            // with the last user is enough because sectors are visited in rising order.
            if (users.empty() || users.back().index != s) users.push_back(target_of(goto_kind::sector, s));
        }
}

}  // namespace

const char* check_kind_name(check_kind k) { return kind_names[(int)k]; }
const char* check_kind_key(check_kind k) { return kind_keys[(int)k]; }

// Reads the global arrays of the level, which must be loaded. The result is a copy, so later
// movement does not alter what check_level sees.
check_input take_check_input() {
    check_input in;
    in.vertexes.assign(vertexes, vertexes + num_vertexes);
    in.lines.assign(linedefs, linedefs + num_linedefs);
    // The saved sides, and below the saved sectors, are used only when their count matches the
    // current level; otherwise the live arrays stand in.
    if (sides_as_loaded().size() == num_sidedefs)
        in.sides = sides_as_loaded();
    else
        in.sides.assign(sidedefs, sidedefs + num_sidedefs);
    if (sectors_as_loaded().size() == num_sectors)
        in.sectors = sectors_as_loaded();
    else
        in.sectors.assign(sectors, sectors + num_sectors);
    // The tags as the level holds them (the movers clear those they use).
    for (uint32_t s = 0; s < in.sectors.size() && stored_sector_tags; s++) in.sectors[s].tag = stored_sector_tags[s];
    in.things.assign(things, things + num_things);
    // Must come after the lines, sides and sectors are copied, since it reads them from the input.
    take_unknown_names(in);
    in.vertex_in_segs.assign(num_vertexes, 0);
    for (uint32_t i = 0; i < num_segs; i++) {
        if (segs[i].start_vertex < num_vertexes) in.vertex_in_segs[segs[i].start_vertex] = 1;
        if (segs[i].end_vertex < num_vertexes) in.vertex_in_segs[segs[i].end_vertex] = 1;
    }
    const size_t n = in.sectors.size();
    in.floor_low.resize(n), in.floor_high.resize(n), in.ceiling_low.resize(n), in.ceiling_high.resize(n);
    for (size_t s = 0; s < n; s++) {
        // A sector that no mover touches keeps low equal to high, so the range tests become plain
        // height comparisons.
        in.floor_low[s] = in.floor_high[s] = in.sectors[s].floor_height;
        in.ceiling_low[s] = in.ceiling_high[s] = in.sectors[s].ceiling_height;
    }
    // How far the movers take each floor and ceiling.
    for (const mover* m = mover_list; m; m = m->next) {
        const size_t s = (size_t)(m->sector - sectors);
        // Light movers change no height. The cast to unsigned also makes a negative index fail the
        // range test.
        if (s >= n || m->kind == MOVES_LIGHT) continue;
        int16_t& low = m->kind == MOVES_FLOOR ? in.floor_low[s] : in.ceiling_low[s];
        int16_t& high = m->kind == MOVES_FLOOR ? in.floor_high[s] : in.ceiling_high[s];
        // Both limits enter both the minimum and the maximum, so their order does not matter, and
        // the loaded height stays in the range: a floor at 128 with limits 0 and 64 gets 0 to 128.
        low = std::min({low, m->lower_limit, m->upper_limit});
        high = std::max({high, m->lower_limit, m->upper_limit});
    }
    return in;
}

std::vector<check_entry> check_level(const check_input& in) {
    checker c{in, {}};
    c.unknown_names();
    c.missing_parts();
    c.unclosed_sectors();
    c.zero_length_lines();
    c.crossing_lines();
    c.unused_vertexes();
    // These two append to the same list, which places their findings before those on floors above
    // ceilings.
    check_tags(in, c.out);
    check_things(in, c.out);
    c.floors_above_ceilings();
    return c.out;
}

namespace {

// The part's height as the sectors stand now.
int part_height(const check_entry& e) {
    const linedef& l = linedefs[e.line];
    const uint16_t front = e.side ? l.left_side : l.right_side, back = e.side ? l.right_side : l.left_side;
    const sector& f = sectors[sidedefs[front].sector];
    if (e.part == wall_part::middle || back == NO_SIDE) return f.ceiling_height - f.floor_height;
    const sector& b = sectors[sidedefs[back].sector];
    return e.part == wall_part::lower ? b.floor_height - f.floor_height : f.ceiling_height - b.ceiling_height;
}

}  // namespace

void keep_parts_that_show(std::vector<check_entry>& entries) {
    // These pointers into entries hold only while the vector is not resized, so the erasing waits
    // until the last one has been used.
    std::vector<check_entry*> parts;
    for (check_entry& e : entries)
        if (e.kind == check_kind::missing_part && e.line < num_linedefs) parts.push_back(&e);
    if (parts.empty()) return;
    // Taken before the first step, as stepping changes the live level; apply_changes needs it to
    // undo that.
    const level_changes before = changes_since_load();
    // Lower than any height, so the first step always records a value, even a negative one.
    for (check_entry* e : parts) e->tallest = INT32_MIN;
    for (uint32_t k = 1; k <= CHECK_FRAMES; k++) {
        step_movers();
        for (check_entry* e : parts) {
            const int h = part_height(*e);
            // The strict comparison keeps the first frame that reaches the greatest height: 0, 16,
            // 64, 64 gives a tallest of 64 and frames 3.
            if (h > e->tallest) e->tallest = h, e->frames = k;
        }
    }
    std::string unused;
    apply_changes(before, unused);  // this level's own: they always fit
    // Drops the parts that had no positive height after any of the steps, and keeps the order of
    // the other findings.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [](const check_entry& e) { return e.kind == check_kind::missing_part && e.tallest <= 0; }),
        entries.end());
}
