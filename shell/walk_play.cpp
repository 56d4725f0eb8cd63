// Taking a walk's start from the frame driver, and putting it back.
#include "shell/walk_play.h"

#include <cstring>

#include "anim/level_clock.h"
#include "anim/level_state.h"
#include "anim/movers.h"
#include "anim/scrollers.h"
#include "base/keys.h"
#include "level/records.h"
#include "render/view.h"
#include "shell/cli_values.h"
#include "shell/controls.h"
#include "shell/frame.h"

namespace {
level_state loaded_state;  // the level as it loaded
}

void remember_loaded_level() { loaded_state = save_level_state(); }

const level_state& level_as_loaded() { return loaded_state; }

bool walk_of_now(const std::string& list, const std::string& level, int width, int height, walk& out,
                 std::string& why) {
    out = {};
    if (!identify_walk_wads(list, out.wads, why)) return false;
    out.level = level;
    out.width = width;
    out.height = height;
    // The first frame of a size puts the horizon in the middle: sized now,
    // the view kept is the one that frame shows.
    size_frame(width, height);
    out.view_text = view_now();
    std::string unused;
    parse_view(out.view_text, out.view, unused);
    out.ticks = tick_clock;
    out.level_time = level_time;
    out.frozen_ms = level_frozen_ms();
    out.frozen = level_frozen;
    out.counter = show_fps;
    out.fps_tenths = fps_tenths;
    out.frame_count = frame_count;
    out.fps_clock = fps_clock;
    out.fps_frames = fps_frames;
    out.skill = shown_things.skill;
    out.multiplayer = shown_things.multiplayer;
    const level_state& was = loaded_state;
    if (was.sector_copy.size() == num_sectors)
        for (uint32_t i = 0; i < num_sectors; i++) {
            const sector &a = sectors[i], &b = was.sector_copy[i];
            if (a.floor_height != b.floor_height || a.ceiling_height != b.ceiling_height || a.light != b.light)
                out.sectors.push_back({i, a.floor_height, a.ceiling_height, a.light});
        }
    if (was.side_copy.size() == num_sidedefs)
        for (uint32_t i = 0; i < num_sidedefs; i++) {
            const sidedef &a = sidedefs[i], &b = was.side_copy[i];
            if (a.x_offset != b.x_offset || a.y_offset != b.y_offset)
                out.sides.push_back({i, a.x_offset, a.y_offset});
        }
    if (side_borrowed)
        for (uint32_t i = 0; i < num_sidedefs; i++)
            if (side_borrowed[i]) out.borrowed.push_back({i, side_borrowed[i]});
    uint32_t k = 0;
    for (const mover* m = mover_list; m; m = m->next, k++)
        if (k >= was.directions.size() || m->direction != was.directions[k] || m->carry != was.carries[k])
            out.movers.push_back({k, m->direction, m->carry});
    return true;
}

bool start_walk_state(const walk& w, std::string& why) {
    why.clear();
    for (const walk_sector& s : w.sectors)
        if (s.index >= num_sectors) why = "the walk names sector " + std::to_string(s.index) + "; the level has " +
                                          std::to_string(num_sectors);
    for (const walk_side& s : w.sides)
        if (s.index >= num_sidedefs) why = "the walk names side " + std::to_string(s.index) + "; the level has " +
                                           std::to_string(num_sidedefs);
    for (const walk_borrowed& b : w.borrowed)
        if (b.index >= num_sidedefs) why = "the walk names side " + std::to_string(b.index) + "; the level has " +
                                           std::to_string(num_sidedefs);
    uint32_t movers = 0;
    for (const mover* m = mover_list; m; m = m->next) movers++;
    for (const walk_mover& m : w.movers)
        if (m.index >= movers)
            why = "the walk names mover " + std::to_string(m.index) + "; the level has " + std::to_string(movers);
    if (!why.empty()) return false;
    // The walk's changes are to the level as it loaded: whatever frames
    // came before the play are undone first.
    restore_level_state(loaded_state);
    if (!place_view_in_frame(w.view, w.width, w.height)) {
        why = "the view cannot be placed";
        return false;
    }
    tick_clock = w.ticks;
    set_level_clock(w.level_time, w.frozen_ms, w.frozen);
    // The sides the walk names stand where the walk's start left them: at
    // the level's time it gives.
    set_scrolled_to_tic(tics_of(w.level_time));
    show_fps = w.counter;
    fps_tenths = w.fps_tenths;
    frame_count = w.frame_count;
    fps_clock = w.fps_clock;
    fps_frames = w.fps_frames;
    for (const walk_sector& s : w.sectors) {
        sectors[s.index].floor_height = s.floor;
        sectors[s.index].ceiling_height = s.ceiling;
        sectors[s.index].light = s.light;
    }
    for (const walk_side& s : w.sides) {
        sidedefs[s.index].x_offset = s.x_offset;
        sidedefs[s.index].y_offset = s.y_offset;
    }
    // A borrowed part has the middle texture in its own field, for good.
    for (const walk_borrowed& b : w.borrowed) {
        sidedef& side = sidedefs[b.index];
        if (b.flags & SIDE_UPPER_BORROWED) std::memcpy(side.upper_texture, side.middle_texture, 4);
        if (b.flags & SIDE_LOWER_BORROWED) std::memcpy(side.lower_texture, side.middle_texture, 4);
        if (side_borrowed) side_borrowed[b.index] = b.flags;
    }
    uint32_t k = 0, next = 0;
    for (mover* m = mover_list; m && next < w.movers.size(); m = m->next, k++)
        for (const walk_mover& wm : w.movers)
            if (wm.index == k) m->direction = wm.direction, m->carry = wm.carry, next++;
    return true;
}

uint32_t walk_keys_held() {
    uint32_t keys = 0;
    for (int i = 0; i < walk_key_count(); i++)
        if (key_down[walk_key_code(i)]) keys |= 1u << i;
    return keys;
}

void apply_walk_frame(const walk_frame& f, int height) {
    if (f.counter >= 0) show_fps = f.counter != 0;
    if (f.frozen >= 0) level_frozen = f.frozen != 0;
    frame_clock = f.clock;
    // The walk's keys only: the others stay as the keyboard has them (a
    // screenshot, Escape), and the frame driver reads none of them.
    for (int i = 0; i < walk_key_count(); i++) key_down[walk_key_code(i)] = f.keys & (1u << i) ? 0x80 : 0;
    turn_by_mouse(f.dx, f.dy, height);
}
