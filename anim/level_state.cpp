// The level as it loaded, and what the frames have changed since.
#include "anim/level_state.h"

#include <cstring>

#include "anim/movers.h"
#include "anim/scrollers.h"
#include "level/records.h"

namespace {

// The level as it loaded: its sectors, sides and borrowed parts, and its
// movers' directions and carries.
struct loaded_level {
    // The sizes of these copies are held against the level's counts before they are used, as the
    // level may have been replaced since they were taken.
    std::vector<sector> sectors;
    std::vector<sidedef> sides;
    // Empty when the level had no side_borrowed array as it was remembered.
    std::vector<uint8_t> borrowed;
    // Side by side in mover_list's order: entry k of both belongs to the k-th mover.
    std::vector<uint16_t> directions, carries;
};
loaded_level loaded;

// A mover has no stored index; its place in the list is its number, so the list must keep its
// order between saving changes and applying them.
uint32_t mover_count_now() {
    uint32_t n = 0;
    for (const mover* m = mover_list; m; m = m->next) n++;
    return n;
}

// The tail of a reason, as in "names sector 40; the level has 32".
std::string beyond(const char* what, uint32_t index, uint32_t count) {
    return "names " + std::string(what) + " " + std::to_string(index) + "; the level has " + std::to_string(count);
}

// The first change that names what the level does not have.
std::string misfit(const level_changes& c) {
    // All these tests run before apply_changes writes anything, which is how a refusal leaves the
    // level untouched. The loops over c below index the arrays without testing again.
    for (const sector_change& s : c.sectors)
        if (s.index >= num_sectors) return beyond("sector", s.index, num_sectors);
    for (const side_change& s : c.sides)
        if (s.index >= num_sidedefs) return beyond("side", s.index, num_sidedefs);
    for (const borrowed_change& b : c.borrowed)
        if (b.index >= num_sidedefs) return beyond("side", b.index, num_sidedefs);
    for (const flat_change& f : c.flats)
        if (f.index >= num_sectors) return beyond("sector", f.index, num_sectors);
    // Fractions and flat offsets go where the level's scrollers keep them.
    for (const side_change& s : c.sides)
        if ((s.x_fraction || s.y_fraction) && !side_scroll_fractions)
            return "scrolls side " + std::to_string(s.index) +
                   " by a fraction; no wall of the level scrolls by fractions";
    // Refused even when the offsets are all 0, because apply_changes writes flats with no test for
    // the array. A side with zero fractions passes, since that write is guarded.
    if (!c.flats.empty() && !sector_flat_offsets)
        return "scrolls the flats of sector " + std::to_string(c.flats[0].index) + "; no flat of the level scrolls";
    const uint32_t movers = mover_count_now();
    for (const mover_change& m : c.movers)
        if (m.index >= movers) return beyond("mover", m.index, movers);
    return "";
}

// Back to the level as it loaded (what fits of it: a level loaded since
// from other files changes nothing it does not fit).
void restore_loaded() {
    // The counts must match exactly, or the copy would run past an array or leave part of it from
    // another state.
    if (loaded.sectors.size() == num_sectors) std::memcpy(sectors, loaded.sectors.data(), sizeof(sector) * num_sectors);
    if (loaded.sides.size() == num_sidedefs) std::memcpy(sidedefs, loaded.sides.data(), sizeof(sidedef) * num_sidedefs);
    if (side_borrowed && loaded.borrowed.size() == num_sidedefs)
        std::memcpy(side_borrowed, loaded.borrowed.data(), num_sidedefs);
    // The scrollers start from none.
    if (side_scroll_fractions) std::memset(side_scroll_fractions, 0, sizeof(side_fraction) * num_sidedefs);
    if (sector_flat_offsets) std::memset(sector_flat_offsets, 0, sizeof(flat_offset) * num_sectors);
    size_t i = 0;
    // Stops at the shorter of the list and the copy, so movers beyond those remembered keep their
    // state.
    for (mover* m = mover_list; m && i < loaded.directions.size(); m = m->next, i++) {
        m->direction = loaded.directions[i];
        m->carry = loaded.carries[i];
    }
}

}  // namespace

// Replaces the copy of the level before, so calling it once frames have run would make their
// changes part of the loaded state.
void remember_loaded_level() {
    loaded.sectors.assign(sectors, sectors + num_sectors);
    loaded.sides.assign(sidedefs, sidedefs + num_sidedefs);
    // Cleared outside the test, so that a level without the array does not keep the flags of the
    // one before.
    loaded.borrowed.clear();
    if (side_borrowed) loaded.borrowed.assign(side_borrowed, side_borrowed + num_sidedefs);
    loaded.directions.clear();
    loaded.carries.clear();
    for (const mover* m = mover_list; m; m = m->next) {
        loaded.directions.push_back(m->direction);
        loaded.carries.push_back(m->carry);
    }
}

// Sectors, sides and movers are compared with the copy; flat offsets, fractions and borrowed flags
// are compared with 0, where they start. The values put out are the present ones, not differences.
level_changes changes_since_load() {
    level_changes out;
    if (loaded.sectors.size() == num_sectors)
        for (uint32_t i = 0; i < num_sectors; i++) {
            const sector &a = sectors[i], &b = loaded.sectors[i];
            // Just the fields that sector_change holds are compared; a change to another field,
            // such as the tag, is not reported.
            if (a.floor_height != b.floor_height || a.ceiling_height != b.ceiling_height || a.light != b.light)
                out.sectors.push_back({i, a.floor_height, a.ceiling_height, a.light});
        }
    if (loaded.sides.size() == num_sidedefs)
        for (uint32_t i = 0; i < num_sidedefs; i++) {
            const sidedef &a = sidedefs[i], &b = loaded.sides[i];
            const side_fraction f = side_scroll_fractions ? side_scroll_fractions[i] : side_fraction{};
            // A fraction alone is enough: a side scrolled by half a unit has its loaded offsets
            // still, but a fraction of 32768.
            if (a.x_offset != b.x_offset || a.y_offset != b.y_offset || f.x || f.y)
                out.sides.push_back({i, a.x_offset, a.y_offset, f.x, f.y});
        }
    if (sector_flat_offsets)
        for (uint32_t i = 0; i < num_sectors; i++) {
            const flat_offset& o = sector_flat_offsets[i];
            if (o.floor_x || o.floor_y || o.ceiling_x || o.ceiling_y)
                out.flats.push_back({i, o.floor_x, o.floor_y, o.ceiling_x, o.ceiling_y});
        }
    if (side_borrowed)
        for (uint32_t i = 0; i < num_sidedefs; i++)
            if (side_borrowed[i]) out.borrowed.push_back({i, side_borrowed[i]});
    uint32_t k = 0;
    // The size test must come first, as it keeps k inside both copies; a mover with no remembered
    // state is always put out.
    for (const mover* m = mover_list; m; m = m->next, k++)
        if (k >= loaded.directions.size() || m->direction != loaded.directions[k] || m->carry != loaded.carries[k])
            out.movers.push_back({k, m->direction, m->carry});
    out.scroll_tic = scrolled_to_tic();
    return out;
}

// The order matters: check, go back to the loaded state, then write. Since the changes hold only
// what differs, anything they leave out must first return to its loaded value.
bool apply_changes(const level_changes& c, std::string& why) {
    why = misfit(c);
    if (!why.empty()) return false;
    restore_loaded();
    for (const sector_change& s : c.sectors) {
        sectors[s.index].floor_height = s.floor;
        sectors[s.index].ceiling_height = s.ceiling;
        sectors[s.index].light = s.light;
    }
    for (const side_change& s : c.sides) {
        sidedefs[s.index].x_offset = s.x_offset;
        sidedefs[s.index].y_offset = s.y_offset;
        if (side_scroll_fractions) side_scroll_fractions[s.index] = {s.x_fraction, s.y_fraction};
    }
    // No test for the array is needed: misfit has refused any flats on a level without it.
    for (const flat_change& f : c.flats)
        sector_flat_offsets[f.index] = {f.floor_x, f.floor_y, f.ceiling_x, f.ceiling_y};
    // A borrowed part has the middle texture in its own field, for good.
    for (const borrowed_change& b : c.borrowed) {
        // The copy relies on restore_loaded having put the sides' textures back: a part borrowed
        // before but not named here is then missing again.
        sidedef& side = sidedefs[b.index];
        if (b.flags & SIDE_UPPER_BORROWED) std::memcpy(side.upper_texture, side.middle_texture, 4);
        if (b.flags & SIDE_LOWER_BORROWED) std::memcpy(side.lower_texture, side.middle_texture, 4);
        if (side_borrowed) side_borrowed[b.index] = b.flags;
    }
    // In any order, as a hand-edited walk may give them; of two for one
    // mover the later counts.
    uint32_t k = 0;
    // Counts entries, not movers, so the walk can end once all are used. With entries for movers
    // 2, 0 and 2 it is 1 after mover 0 and 3 after mover 2, where the last entry has overwritten
    // the first.
    size_t applied = 0;
    for (mover* m = mover_list; m && applied < c.movers.size(); m = m->next, k++)
        for (const mover_change& change : c.movers)
            if (change.index == k) {
                m->direction = change.direction;
                m->carry = change.carry;
                applied++;
            }
    // The tic belongs to the offsets written above, so both have to come from the same set of
    // changes.
    set_scrolled_to_tic(c.scroll_tic);
    return true;
}

// A reference to the kept copy itself: the next remember_loaded_level refills it, so pointers to
// its elements should not be held across a load.
const std::vector<sector>& sectors_as_loaded() { return loaded.sectors; }
const std::vector<sidedef>& sides_as_loaded() { return loaded.sides; }
