// The summary of each subtree's hidden work, made once per level.
#include "render/hidden_pass.h"

#include "base/error.h"
#include "base/heap.h"
#include "level/node_walk.h"

// Marks, for each subsector and node, whether things lie in or below it. prepare_hidden_pass
// builds the two tables from the leaves up and remembers which records they came from;
// check_hidden_pass compares those with the loaded ones.
uint8_t* subsector_hidden_work;
uint8_t* node_hidden_work;
bool hidden_summary_fits;

namespace {

// What the summary was made from.
struct summary_source {
    const node* nodes;
    const subsector* subsectors;
    const seg* segs;
    tobj** things;
    uint32_t node_count, subsector_count;
    bool operator==(const summary_source&) const = default;
};
summary_source made_for;

summary_source loaded_records() { return {nodes, subsectors, segs, ss_extra, num_nodes, num_subsectors}; }

}  // namespace

void prepare_hidden_pass() {
    if (subsector_hidden_work) heap_free(subsector_hidden_work);
    if (node_hidden_work) heap_free(node_hidden_work);
    hidden_pass_reset();
    // At least one byte is requested, even for a level without subsectors or nodes.
    uint8_t* ss_work = (uint8_t*)heap_calloc(num_subsectors ? num_subsectors : 1);
    uint8_t* work = (uint8_t*)heap_calloc(num_nodes ? num_nodes : 1);
    for (uint32_t s = 0; s < num_subsectors; s++) ss_work[s] = ss_extra[s] ? HIDDEN_THINGS : 0;
    auto below = [&](uint32_t child) -> uint8_t {
        return (child & SUBSECTOR_BIT) ? ss_work[child & ~SUBSECTOR_BIT] : work[child];
    };
    // Children come first, so both bytes are final when they are combined: 0 and HIDDEN_THINGS
    // give HIDDEN_THINGS.
    for_each_node_children_first(
        [&](uint32_t n) { work[n] = below(nodes[n].right_child) | below(nodes[n].left_child); });
    subsector_hidden_work = ss_work;
    node_hidden_work = work;
    made_for = loaded_records();
    check_hidden_pass();
}

void hidden_pass_reset() {
    // The blocks go with the level's heap (level_reset releases it).
    subsector_hidden_work = node_hidden_work = nullptr;
    made_for = {};
    hidden_summary_fits = false;
}

// Compares addresses and counts, not contents. Without a node table the summary never fits.
void check_hidden_pass() { hidden_summary_fits = node_hidden_work && loaded_records() == made_for; }
