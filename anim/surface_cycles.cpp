// The cycles of animated flats and walls, and the pictures they show.
#include "anim/surface_cycles.h"

#include <cstring>
#include <unordered_set>

#include "anim/level_clock.h"
#include "base/heap.h"
#include "base/little_endian.h"
#include "surfaces/name_cache.h"
#include "wad/wad.h"

// Lets animated walls and flats change picture by swapping what each handle stands for. The init
// pass turns a table of first and last names into cycles of handles, keeping those the level
// shows, then fills tables indexed by handle in which each picture stands for itself. The step
// then rewrites the entries of the cycles' members from the level's time, so init must run before
// it and again after a reset. The frame tables hold handles and the shown tables the matching
// picture pointers; both are updated together.
std::vector<texture_handle> texture_frames;
std::vector<flat_handle> flat_frames;
// These point into the vectors below and own nothing; they hold from the end of init until the
// reset or the next init.
const texture* const* shown_textures;
const uint8_t* const* shown_flats;
uint32_t shown_texture_count, shown_flat_count;

namespace {

std::vector<const texture*> texture_pictures;  // behind shown_textures
std::vector<const uint8_t*> flat_pictures;     // behind shown_flats

constexpr uint32_t CLASSIC_SPEED = 8;

// Pairs are first name, then last, the reverse of the order in an ANIMATED record; the names
// between come from the lump or texture order.
const char* const classic_flats[][2] = {
    {"NUKAGE1", "NUKAGE3"}, {"FWATER1", "FWATER4"}, {"SWATER1", "SWATER4"},
    {"LAVA1", "LAVA4"},     {"BLOOD1", "BLOOD3"},   {"RROCK05", "RROCK08"},
    {"SLIME01", "SLIME04"}, {"SLIME05", "SLIME08"}, {"SLIME09", "SLIME12"},
};
const char* const classic_walls[][2] = {
    {"BLODGR1", "BLODGR4"},   {"SLADRIP1", "SLADRIP3"}, {"BLODRIP1", "BLODRIP4"}, {"FIREWALA", "FIREWALL"},
    {"GSTFONT1", "GSTFONT3"}, {"FIRELAV3", "FIRELAVA"}, {"FIREMAG1", "FIREMAG3"}, {"FIREBLU1", "FIREBLU2"},
    {"ROCKRED1", "ROCKRED3"}, {"BFALL1", "BFALL4"},     {"SFALL1", "SFALL4"},     {"WFALL1", "WFALL4"},
    {"DBRAIN1", "DBRAIN4"},
};

// The ANIMATED lump: 23-byte records of a type (0 flats, 255 the end, any
// other a wall texture), the last name and the first (9 bytes, at most 8
// characters before a NUL) and the speed in tics (32 bits). A record cut
// short ends the table; a speed below 1 tic is no cycle.
std::vector<cycle_entry> animated_table(const uint8_t* lump, uint32_t size) {
    std::vector<cycle_entry> table;
    // The size test comes before the read of the type byte, so a lump without an end record stops
    // safely within its bytes: with 50 bytes, records at 0 and 23 are read, and 46 + 23 = 69 ends
    // the loop.
    for (uint32_t at = 0; at + 23 <= size && lump[at] != 255; at += 23) {
        const char* last = (const char*)lump + at + 1;
        const char* first = (const char*)lump + at + 10;
        const int32_t speed = read_s32(lump + at + 19);
        if (speed < 1) continue;
        table.push_back({lump[at] != 0, std::string(first, strnlen(first, 8)), std::string(last, strnlen(last, 8)),
                         (uint32_t)speed});
    }
    return table;
}

// A stored cycle has at least two pictures and a speed of at least 1, which the step relies on for
// its division and remainder.
struct cycle {
    bool texture;
    uint32_t speed;
    std::vector<uint32_t> pictures;  // handles, in cycle order
};
std::vector<cycle> cycles;

// The flat names of the set in the order of their lumps, from first to
// last; empty when either is missing or last comes before first.
std::vector<std::string> flat_names_between(const std::vector<std::string>& order, const std::string& first,
                                            const std::string& last) {
    const uint64_t from = lump_name_key(first.c_str()), to = lump_name_key(last.c_str());
    for (size_t i = 0; i < order.size(); i++) {
        if (lump_name_key(order[i].c_str()) != from) continue;
        // Starting at i lets first and last be the same name, giving one name; the + 1 takes the
        // last name into the range.
        for (size_t j = i; j < order.size(); j++)
            if (lump_name_key(order[j].c_str()) == to) return {order.begin() + (long)i, order.begin() + (long)j + 1};
        // Only the first place where the first name occurs is tried; a later duplicate is not.
        break;
    }
    return {};
}

std::vector<std::string> flat_lump_order() {
    static const char* const starts[] = {"F_START", "FF_START", nullptr};
    static const char* const ends[] = {"F_END", "FF_END", nullptr};
    std::vector<std::string> names;
    for (const namespace_lump& l : namespace_lumps(starts, ends)) {
        const char* name = lump_entry(l).name;
        names.emplace_back(name, strnlen(name, 8));
    }
    return names;
}

// A wall cycle's pictures, when the level shows one of them: every name
// made (a name that cannot be made drops out of the cycle).
void add_wall_cycle(const cycle_entry& e) {
    const std::vector<std::string> names = texture_names_between(e.first.c_str(), e.last.c_str());
    bool used = false;
    for (const std::string& n : names) {
        const int definition = find_texdef(n.c_str());
        // Looks at what is already composed, before the loop below makes the cycle's textures, so
        // an unseen cycle costs no pictures.
        used = used || (definition >= 0 && texture_table[definition].composed);
    }
    if (!used) return;
    cycle c{true, e.speed, {}};
    for (const std::string& n : names)
        if (const texture_handle h = get_texture_cached(n.c_str()); texture_of(h)) c.pictures.push_back(h);
    // A single picture has nothing to change to, and an empty cycle would make the step take a
    // remainder by zero.
    if (c.pictures.size() > 1) cycles.push_back(c);
}

void add_flat_cycle(const cycle_entry& e, const std::vector<std::string>& order,
                    const std::unordered_set<uint64_t>& loaded) {
    const std::vector<std::string> names = flat_names_between(order, e.first, e.last);
    bool used = false;
    for (const std::string& n : names) used = used || loaded.count(lump_name_key(n.c_str()));
    if (!used) return;
    cycle c{false, e.speed, {}};
    for (const std::string& n : names) {
        char field[8];
        fill_name_field(field, n.c_str());
        if (const flat_handle h = get_flat_cached(field, n.c_str()); flat_of(h)) c.pictures.push_back(h);
    }
    if (c.pictures.size() > 1) cycles.push_back(c);
}

}  // namespace

std::vector<cycle_entry> cycle_table() {
    void* data = nullptr;
    uint32_t size = 0;
    // The highest slot holding the lump supplies the whole table: tables are not merged, and one
    // without usable records gives no cycles rather than the classic ones.
    for (int slot = MAX_WADS - 1; slot >= 0; slot--) {
        if (!load_lump_from(slot, "ANIMATED", &data, &size)) continue;
        std::vector<cycle_entry> table = animated_table((const uint8_t*)data, size);
        // The entries hold their own copies of the names, so the lump can go.
        heap_free(data);
        return table;
    }
    std::vector<cycle_entry> table;
    for (const auto& f : classic_flats) table.push_back({false, f[0], f[1], CLASSIC_SPEED});
    for (const auto& w : classic_walls) table.push_back({true, w[0], w[1], CLASSIC_SPEED});
    return table;
}

void init_surface_cycles() {
    cycles.clear();
    const std::vector<cycle_entry> table = cycle_table();
    std::unordered_set<uint64_t> loaded;
    // Taken before any cycle is added, so flats fetched for one cycle don't make another count as
    // used. Flat handles start at 1.
    for (flat_handle h = 1; h <= flats_loaded(); h++) loaded.insert(lump_name_key(flat_name(h).c_str()));
    std::vector<std::string> order;
    for (const cycle_entry& e : table) {
        if (e.texture) {
            add_wall_cycle(e);
            continue;
        }
        // The lump order is gathered only once a flat entry needs it, then reused for the rest.
        if (order.empty()) order = flat_lump_order();
        add_flat_cycle(e, order, loaded);
    }
    texture_frames.resize(texture_definitions() + 1);
    texture_pictures.resize(texture_frames.size());
    for (uint32_t h = 0; h < texture_frames.size(); h++) {
        texture_frames[h] = h;
        texture_pictures[h] = texture_of(h);
    }
    // Sized after the cycles have fetched their flats, so those handles have entries too; the + 1
    // is there because handles run up to and including the count.
    flat_frames.resize(flats_loaded() + 1);
    flat_pictures.resize(flat_frames.size());
    for (uint32_t h = 0; h < flat_frames.size(); h++) {
        flat_frames[h] = h;
        flat_pictures[h] = flat_of(h);
    }
    // Taken after the last resize, which could move the storage; the step only overwrites
    // elements, so the pointers stay good.
    shown_textures = texture_pictures.data();
    shown_texture_count = (uint32_t)texture_pictures.size();
    shown_flats = flat_pictures.data();
    shown_flat_count = (uint32_t)flat_pictures.size();
}

void step_surface_cycles() {
    const uint32_t tics = tics_of(level_time);
    for (const cycle& c : cycles) {
        // Worked out from the time itself, not from the last step, so skipped frames do no harm.
        // With 4 pictures at speed 8, tic 20 gives k = 20 / 8 = 2: picture 0 shows picture 2, and
        // picture 3 shows (3 + 2) % 4 = 1.
        const size_t n = c.pictures.size(), k = (tics / c.speed) % n;
        for (size_t i = 0; i < n; i++) {
            const uint32_t member = c.pictures[i], shown = c.pictures[(i + k) % n];
            if (c.texture) {
                // Indexed by the member's own handle, which stays unchanged in the cycle; if two
                // cycles share a picture, the later one decides what it shows.
                texture_frames[member] = shown;
                texture_pictures[member] = texture_of(shown);
            } else {
                flat_frames[member] = shown;
                flat_pictures[member] = flat_of(shown);
            }
        }
    }
}

uint32_t surface_cycles_made() { return (uint32_t)cycles.size(); }

void surface_cycles_reset() {
    cycles.clear();
    texture_frames.clear();
    flat_frames.clear();
    texture_pictures.clear();
    flat_pictures.clear();
    // Cleared with the vectors, since the pointers would otherwise refer to elements that are
    // gone.
    shown_textures = nullptr;
    shown_flats = nullptr;
    shown_texture_count = shown_flat_count = 0;
}
