// QAX's own node builder: a BSP tree made from the level's lines at load,
// for a level saved without nodes, with only GL nodes in lumps of their
// own, or with nodes that no longer fit its lines (and on request for any
// level, to compare).
#pragma once
#include <cstdint>

// Makes the segs, subsectors and nodes of the level from its vertexes (the
// map's, as read from VERTEXES) and LINEDEFS, into the records the node
// readers fill. Partition lines are the level's own lines, chosen to keep
// the tree balanced and the splits few; a seg that a partition line crosses
// is split there at a vertex kept in fixed point; every subsector is
// convex. Failures are fatal and say why.
void build_nodes();

// What the last build cost: its segs' tests against partition lines (the
// bound that keeps a hostile level from taking forever).
uint64_t node_build_work();
// For tests: a lower bound on that work than the one for real levels (0:
// the usual bound).
extern uint64_t node_build_work_cap;
