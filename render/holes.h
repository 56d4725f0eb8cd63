// Pixels of the last frame that no surface wrote: its events are painted
// again over two different backgrounds, and a pixel that keeps its
// background both times was left uncovered. Needs keep_list_heads set
// before the frame was rendered.
#pragma once
#include <cstdint>
#include <vector>

// mask, when given, receives one byte per pixel, 1 for a hole.
uint64_t frame_holes(std::vector<uint8_t>* mask = nullptr);

// Paints every hole of the last frame in colour into target (the frame as
// copied, stride apart); returns the number of holes.
uint64_t paint_holes(uint8_t* target, int32_t stride, uint8_t colour);
