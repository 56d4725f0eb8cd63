// What nodes built by QAX must be, checked on the loaded records with
// nothing of the builder's own: for the builder's tests and its fuzz target.
#pragma once
#include <string>

// "" when the loaded tree is sound, else its first fault in words:
// - every seg lies on its line and has a length; together the segs of each
//   side of a line cover it once, end to end;
// - every seg is in one subsector, and each subsector is convex (every seg
//   end on or in front of each of its segs, no two facing each other along
//   one line);
// - every seg lies on its side of each partition line above it, and inside
//   that side's box.
std::string built_nodes_fault();
