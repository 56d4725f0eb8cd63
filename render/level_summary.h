// A summary of the level made after its load, one entry per subsector and
// one per node: valid while the level is the one it was made for. A frame
// asks first, as tests lay out records of their own; the blocks go with the
// level's heap, which level_reset releases after forgetting them here.
#pragma once
#include <cstdint>

#include "base/heap.h"
#include "level/records.h"

template <class Entry>
struct level_summary {
    Entry* per_subsector = nullptr;
    Entry* per_node = nullptr;
    bool fits = false;  // made for the records loaded now

    // Made anew for the loaded level: fill(per_subsector, per_node) fills
    // the zeroed blocks (of at least one entry each), then the summary
    // counts as made for the records loaded now.
    template <class Fill>
    void make(Fill fill) {
        if (per_subsector) heap_free(per_subsector);
        if (per_node) heap_free(per_node);
        forget();
        Entry* ss = (Entry*)heap_calloc(sizeof(Entry) * (num_subsectors ? num_subsectors : 1));
        Entry* nd = (Entry*)heap_calloc(sizeof(Entry) * (num_nodes ? num_nodes : 1));
        fill(ss, nd);
        per_subsector = ss;
        per_node = nd;
        made_for = loaded_records();
        check();
    }
    // The level is gone (its heap released with the blocks).
    void forget() { *this = {}; }
    // At the start of a frame.
    void check() { fits = per_node && loaded_records() == made_for; }
    // The entry of a child: a node index or a subsector index with
    // SUBSECTOR_BIT.
    const Entry& of(uint32_t child) const {
        return (child & SUBSECTOR_BIT) ? per_subsector[child & ~SUBSECTOR_BIT] : per_node[child];
    }

private:
    // What it was made from.
    struct source {
        const node* nodes;
        const subsector* subsectors;
        const seg* segs;
        tobj** things;
        uint32_t node_count, subsector_count;
        bool operator==(const source&) const = default;
    };
    source made_for{};
    static source loaded_records() { return {nodes, subsectors, segs, ss_extra, num_nodes, num_subsectors}; }
};
