// The level's nodes in any of the formats node builders write: the classic
// SEGS, SSECTORS and NODES lumps; extended nodes in NODES (XNOD, and ZNOD
// compressed); GL nodes in SSECTORS (XGLN, XGL2, XGL3 and their compressed
// Z forms) when they are the level's only nodes. All become the records
// vertexes, segs, subsectors and nodes.
#pragma once
#include <cstdint>
#include <string>

// Reads VERTEXES and the node lumps of the level; LINEDEFS must be loaded.
// Every index is checked. A level without SEGS, SSECTORS or NODES, with
// empty ones (GL nodes in GL_ lumps leave them so), or with nodes that do
// not fit its vertexes and lines gets nodes built (level/node_builder.h).
// Failures are fatal.
void load_nodes();
// Once the lines' vertex numbers are checked against every vertex (the
// node builder's too): each seg's length, and its offset along its line
// where the format gives none.
void measure_segs();

// Set by the programs (--build-nodes): every level loaded gets nodes built,
// also one whose own fit it.
extern bool always_build_nodes;
// After a load that built the nodes, "nodes built by QAX (N ms)"; "" after
// one that read the level's own.
const std::string& nodes_built_note();
// Why they were built, naming the level and its file ("level MAP01 in
// 'my.wad' has no NODES"; just the level and file when asked to build).
const std::string& nodes_build_reason();
// How long the last build took, in milliseconds (0 when none).
double nodes_build_ms();

// Once SIDEDEFS is loaded and checked: each subsector's sector. A GL
// subsector made only of the builder's own segs (which lie on no line)
// takes the sector of a neighbour across one of them.
void find_subsector_sectors();

// Which format the loaded nodes came in ("classic", "XNOD", "ZGLN", ...).
const char* node_format();
