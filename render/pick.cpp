// The pick's watch and the owners the events carry.
#include "render/pick.h"

#include "render/compositor.h"
#include "render/frame_target.h"

pick_watch pick;

namespace {
bool hole_record_before;

// The next compose watches (x, y), with nothing answered yet.
void watch_pixel(int32_t x, int32_t y) {
    pick = {};
    pick.wanted = true;
    pick.x = x;
    pick.y = y;
}
}  // namespace

pixel_owner unpack_owner(uint32_t owner) {
    pixel_owner o{};
    o.kind = (owner_kind)(owner >> OWNER_KIND_SHIFT);
    if (o.kind == owner_kind::wall) {
        o.index = owner & OWNER_LINE_MASK;
        o.side = (owner & OWNER_SIDE_BIT) ? 1 : 0;
        o.part = (wall_part)((owner >> OWNER_PART_SHIFT) & 3);
    } else {
        o.index = owner & OWNER_INDEX_MASK;
    }
    return o;
}

void begin_pick(int32_t x, int32_t y) {
    watch_pixel(x, y);
    hole_record_before = record_hole_owners;
    // A report that records already clears the record per frame itself.
    if (!record_hole_owners) hole_owners.clear();
    record_hole_owners = true;
}

bool end_pick() {
    const bool answered = pick.done;
    pick.wanted = false;
    record_hole_owners = hole_record_before;
    return answered;
}

bool pick_again(int32_t x, int32_t y) {
    watch_pixel(x, y);
    const bool saved_step = render_target.step_mode;
    render_target.step_mode = false;
    recompose_frame();
    render_target.step_mode = saved_step;
    pick.wanted = false;
    return pick.done;
}

const hole_owner* hole_owner_at(int32_t x, int32_t y) {
    for (const hole_owner& o : hole_owners)
        if (o.column == x && o.first_row <= y && y <= o.last_row) return &o;
    return nullptr;
}
