// What the viewer draws over a frame before it is shown and takes out
// again after: the map (N), the hole flash (H), the crosshair (C), the key
// table (F1) and the messages; and the pick (I), whose answer the next frame's composition
// gives.
#pragma once
#include <cstdint>

// The overlays' colours in the palette shown now (after each load).
void choose_overlay_colours();
// Nothing drawn, nothing asked (a new level set).
void overlays_reset();

// Before a frame: the pick asked for starts its watch, and the hole
// highlight keeps the lists it reads.
void overlays_before_frame();
// After the frame is rendered into frame (the frame memory): the pick's
// answer, the map or the hole flash, the crosshair, the key table and the
// message.
void draw_overlays(uint8_t* frame);
// After the frame is shown: the frame memory as rendered again (what F12
// writes).
void take_overlays_out();

void toggle_hole_highlight();
void toggle_map();
// F1: the key table shown over the frame, or hidden.
void toggle_key_help();
// Escape: hides the key table; false when it was not shown.
bool hide_key_help();
// Held = and -: the map zooms in or out, while it is shown.
void zoom_map(bool in, bool out);
// Asks what is under the crosshair while it is shown, else under the
// pointer while the mouse is free to point, else at the frame's middle;
// the next frame answers.
void ask_pick();
