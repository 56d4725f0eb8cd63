// The viewer's steps around each frame: what it does acts between frames,
// on a key's press (the key table), the mouse or a changed file, and none
// of it runs unless asked for.
#include "viewer/frame_hooks.h"

#include <cstdio>

#include "base/keys.h"
#include "level/nodes.h"
#include "platform/platform.h"
#include "shell/controls.h"
#include "viewer/check_steps.h"
#include "viewer/flights.h"
#include "viewer/frame_size.h"
#include "viewer/key_table.h"
#include "viewer/level_swap.h"
#include "viewer/messages.h"
#include "viewer/outside_map.h"
#include "viewer/overlays.h"
#include "viewer/shown_level.h"
#include "viewer/walks.h"

void viewer_start(const wad_choice& loaded) {
    overlays_reset();
    // Said on standard error too, as the load did.
    if (!nodes_built_note().empty()) show_message(nodes_built_note());
    start_shown_level(loaded);
    choose_threads();
    choose_overlay_colours();
    update_title(true);
}

void viewer_before_frame() {
    int dx, dy;
    take_mouse_motion(dx, dy);
    // A walk being played turns the view itself.
    if (playing()) dx = dy = 0;
    turn_by_mouse(dx, dy, display_height());
    // A flight puts the view where it is now, over what the keys did.
    fly_to_now(frame_clock, display_height());
    record_frame(dx, dy);
    overlays_before_frame();
}

void viewer_after_render(uint8_t* frame) { draw_overlays(frame); }

void viewer_after_frame() {
    take_overlays_out();
    read_viewer_keys();
    act_on_keys(key_when::also_in_play);
    say_if_outside_map();
    // A walk being played draws what it recorded: the keys that would
    // change that wait for its end.
    if (playing()) {
        update_title(false);
        return;
    }
    act_on_keys(key_when::pressed);
    // The check's findings, once its thread (started by J) is done.
    follow_check();
    follow_window_size(false);
    act_on_keys(key_when::after_keys);
    reload_if_asked_or_changed();
    // Last: a recording starts from everything the keys above changed.
    act_on_keys(key_when::last);
    update_title(false);
}

void viewer_end() {
    forget_check();
    stop_recording();
    forget_good_copies();
}
