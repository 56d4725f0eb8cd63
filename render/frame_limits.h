// The sizes a frame may have, in pixels: the renderer's tables of columns
// and rows are made this large, and every program and the page refuse
// other sizes.
#pragma once

constexpr int MIN_FRAME_WIDTH = 16;
constexpr int MIN_FRAME_HEIGHT = 8;
constexpr int MAX_FRAME_WIDTH = 800;
constexpr int MAX_FRAME_HEIGHT = 600;
