// Taking a walk's start from the frame driver, and putting it back.
#include "replay/walk_play.h"

#include "anim/level_clock.h"
#include "anim/level_state.h"
#include "base/keys.h"
#include "level/thing_filter.h"
#include "render/view.h"
#include "shell/cli_values.h"
#include "shell/controls.h"
#include "shell/frame.h"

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
    out.changes = changes_since_load();
    return true;
}

bool start_walk_state(const walk& w, std::string& why) {
    // The walk's changes are to the level as it loaded: whatever frames
    // came before the play are undone first.
    if (!apply_changes(w.changes, why)) {
        why = "the walk " + why;
        return false;
    }
    if (!place_view_in_frame(w.view, w.width, w.height)) {
        why = "the view cannot be placed";
        return false;
    }
    tick_clock = w.ticks;
    set_level_clock(w.level_time, w.frozen_ms, w.frozen);
    show_fps = w.counter;
    fps_tenths = w.fps_tenths;
    frame_count = w.frame_count;
    fps_clock = w.fps_clock;
    fps_frames = w.fps_frames;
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
