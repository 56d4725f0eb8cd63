// The level check's findings about tags and about things, each kind in a
// file of its own; level_check.cpp runs them in turn.
#pragma once
#include <vector>

#include "shell/level_check.h"

// Tags no sector or line answers; specials that act on tagged sectors
// without a tag.
void check_tags(const check_input& in, std::vector<check_entry>& out);
// Things outside every sector; things that block whose room overlaps a
// one-sided wall.
void check_things(const check_input& in, std::vector<check_entry>& out);
