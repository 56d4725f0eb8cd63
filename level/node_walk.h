// The nodes of the loaded tree, each after both its children: for summaries
// of subtrees made once per level.
#pragma once
#include <cstdint>

#include "base/error.h"
#include "base/heap.h"
#include "level/records.h"

// Calls visit(n) for every node reached from the root, after both its
// children; each once, as the loader checked that the nodes form a tree.
template <class Visit>
void for_each_node_children_first(Visit visit) {
    if (num_nodes == 0) return;
    uint32_t* stack = (uint32_t*)heap_alloc(sizeof(uint32_t) * num_nodes);
    uint8_t* done = (uint8_t*)heap_calloc(num_nodes);
    uint32_t depth = 0;
    stack[depth++] = num_nodes - 1;
    while (depth) {
        const uint32_t n = stack[depth - 1];
        bool ready = true;
        for (uint32_t c : {nodes[n].right_child, nodes[n].left_child}) {
            if (!(c & SUBSECTOR_BIT) && !done[c]) {
                stack[depth++] = c;
                ready = false;
            }
        }
        if (!ready) continue;
        depth--;
        visit(n);
        done[n] = 1;
    }
    heap_free(stack);
    heap_free(done);
}
