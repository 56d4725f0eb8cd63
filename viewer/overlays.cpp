// The viewer's overlays and the pick: drawn into the frame memory just
// before it is shown and taken out right after, so that screenshots and
// the next frame never hold them.
#include "viewer/overlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/map_view.h"
#include "render/pick.h"
#include "render/view.h"
#include "shell/palette.h"
#include "shell/pick_answer.h"
#include "viewer/crosshair.h"
#include "viewer/key_help.h"
#include "viewer/messages.h"

namespace {

constexpr uint32_t FLASH_MS = 250;  // the hole highlight's colours alternate this fast

bool highlight_holes;
uint8_t flash_colours[2];
uint8_t message_colours[2];  // text, box
map_colours map_palette;
bool map_shown;
bool key_help_shown;     // F1
double map_scale = 0.5;  // pixels per map unit at 320 columns
// A pick asked for by its key is answered by the next frame, which composes
// with the watch.
bool pick_asked, pick_running;
int pick_x, pick_y;
// The frame under the map or the hole flash, while one is drawn.
std::vector<uint8_t> under_overlays;

void say_pick() {
    pick_running = false;
    const pick_answer a = describe_pick(end_pick());
    std::fprintf(stderr, "qax: %s\n", pick_text(a).c_str());
    show_message(pick_line(a));
}

}  // namespace

void choose_overlay_colours() {
    flash_colours[0] = nearest_palette_colour(display_palette(), 255, 0, 255);
    flash_colours[1] = nearest_palette_colour(display_palette(), 0, 255, 0);
    message_colours[0] = nearest_palette_colour(display_palette(), 255, 255, 255);
    message_colours[1] = nearest_palette_colour(display_palette(), 0, 0, 0);
    map_palette = map_colours_in(display_palette());
}

void overlays_reset() {
    messages_reset();
    crosshair_on = pick_asked = pick_running = key_help_shown = false;
}

void overlays_before_frame() {
    keep_list_heads = highlight_holes;
    if (pick_asked) {
        begin_pick(pick_x, pick_y);
        pick_asked = false;
        pick_running = true;
    }
}

void draw_overlays(uint8_t* frame) {
    if (pick_running) say_pick();
    const int w = display_width(), h = display_height(), stride = display_stride();
    // The frame is drawn in the frame memory and shows the last one where
    // no surface paints: the map, the hole flash and the key table are
    // taken out again after the frame is shown, as everything drawn over it.
    if (map_shown || highlight_holes || key_help_shown) under_overlays.assign(frame, frame + (size_t)stride * h);
    if (map_shown) {
        // The same scale on the screen at any frame width.
        const double scale = map_scale * w / 320.0;
        draw_map(frame, w, h, stride, {view_x / 65536.0, view_y / 65536.0, scale}, map_palette, true);
    } else if (highlight_holes) {
        paint_holes(frame, stride, flash_colours[(clock_ms() / FLASH_MS) % 2]);
    }
    if (!map_shown) draw_crosshair(frame, w, h, stride, message_colours[0]);
    // Under the message: what a key just did stays readable.
    if (key_help_shown) draw_key_help(frame, w, h, stride, message_colours[0], message_colours[1]);
    draw_message(frame, w, h, stride, message_colours[0], message_colours[1]);
}

void take_overlays_out() {
    // The message was for the screen only: the frame memory (what F12
    // writes) is the frame as rendered.
    erase_message(frame_memory(), display_stride());
    erase_crosshair(frame_memory(), display_stride());
    if (!under_overlays.empty()) {
        std::memcpy(frame_memory(), under_overlays.data(), under_overlays.size());
        under_overlays.clear();  // keeps its room: nothing is allocated per frame
    }
}

void toggle_hole_highlight() { highlight_holes = !highlight_holes; }

void toggle_map() { map_shown = !map_shown; }

void toggle_key_help() { key_help_shown = !key_help_shown; }

bool hide_key_help() {
    const bool was_shown = key_help_shown;
    key_help_shown = false;
    return was_shown;
}

void zoom_map(bool in, bool out) {
    if (map_shown && in) map_scale = std::min(map_scale * 1.05, 16.0);
    if (map_shown && out) map_scale = std::max(map_scale / 1.05, 1.0 / 64);
}

void ask_pick() {
    // The crosshair, while shown, is what is pointed with.
    if (crosshair_on || !pointer_position(pick_x, pick_y))
        crosshair_point(display_width(), display_height(), pick_x, pick_y);
    pick_asked = true;
}
