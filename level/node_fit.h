// Whether the nodes read from the level's lumps still fit its vertexes and
// lines: an editor that saves a changed level without building its nodes
// leaves nodes that name vertexes and lines it no longer has, or segs that
// lie off their lines, or lines without a seg.
#pragma once
#include <cstdint>
#include <string>

// "" when every seg names a vertex, a line and a side the level has and
// lies along its line, and every line of any length has a seg on each of
// its sides; else what does not fit, in words. The first map_vertexes
// vertexes are those of VERTEXES.
std::string nodes_misfit(uint32_t map_vertexes);
