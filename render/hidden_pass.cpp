// The summary of each subtree's hidden work, made once per level.
#include "render/hidden_pass.h"

#include "level/node_walk.h"

level_summary<uint8_t> hidden_work;

void prepare_hidden_pass() {
    hidden_work.make([](uint8_t* ss_work, uint8_t* work) {
        for (uint32_t s = 0; s < num_subsectors; s++) ss_work[s] = ss_extra[s] ? HIDDEN_THINGS : 0;
        auto below = [&](uint32_t child) -> uint8_t {
            return (child & SUBSECTOR_BIT) ? ss_work[child & ~SUBSECTOR_BIT] : work[child];
        };
        for_each_node_children_first(
            [&](uint32_t n) { work[n] = below(nodes[n].right_child) | below(nodes[n].left_child); });
    });
}

void hidden_pass_reset() { hidden_work.forget(); }

void check_hidden_pass() { hidden_work.check(); }
