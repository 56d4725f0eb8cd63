// Viewer movement: one 14 ms tick of the held movement keys.
#pragma once

void move_viewer();
