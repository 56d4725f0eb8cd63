// Viewer movement: one 14 ms tick of the held movement keys.
#pragma once

void move_viewer();

// The viewer's mouse: dx pixels of motion turn the view (2048 pixels a
// turn), dy pixels move the horizon (up looks up), kept on a frame of
// height rows.
void turn_by_mouse(int dx, int dy, int height);
