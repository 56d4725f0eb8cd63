// The level's nodes in any of the formats node builders write: the classic
// SEGS, SSECTORS and NODES lumps; extended nodes in NODES (XNOD, and ZNOD
// compressed); GL nodes in SSECTORS (XGLN, XGL2, XGL3 and their compressed
// Z forms) when they are the level's only nodes. All become the records
// vertexes, segs, subsectors and nodes.
#pragma once
#include <cstdint>

// Reads VERTEXES and the node lumps of the level; LINEDEFS must be loaded.
// Every index the segs hold is checked. Failures are fatal.
void load_nodes();
// Once the lines' vertex numbers are checked against every vertex (the
// node builder's too): each seg's length, and its offset along its line
// where the format gives none.
void measure_segs();

// Once SIDEDEFS is loaded and checked: each subsector's sector. A GL
// subsector made only of the builder's own segs (which lie on no line)
// takes the sector of a neighbour across one of them.
void find_subsector_sectors();

// Which format the loaded nodes came in ("classic", "XNOD", "ZGLN", ...).
const char* node_format();
