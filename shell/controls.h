// Viewer movement: one 14 ms tick of the held movement keys.
#pragma once

// The eye height's range: the map's own, as --view takes it.
constexpr int MIN_EYE_HEIGHT = -32768, MAX_EYE_HEIGHT = 32767;

// One tick; PgUp and PgDn keep the eye height within its range.
void move_viewer();

// The viewer's mouse: dx pixels of motion turn the view (2048 pixels a
// turn), dy pixels move the horizon (up looks up), kept on a frame of
// height rows.
void turn_by_mouse(int dx, int dy, int height);
