#include "shell/heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct held_block {
    void* block;
    size_t size;
};
// Never destroyed: what the level holds stays reachable until the process
// ends, as the viewer means it to.
std::vector<held_block>& held = *new std::vector<held_block>;
size_t held_bytes = 0;
size_t limit = SIZE_MAX;
}  // namespace

void* heap_alloc(size_t size) {
    if (size > limit) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    held.push_back({block, size});
    held_bytes += size;
    if (limit != SIZE_MAX) limit -= size;
    return block;
}

void* heap_calloc(size_t size) {
    void* block = heap_alloc(size);
    if (block) std::memset(block, 0, size ? size : 1);
    return block;
}

void heap_free(void* block) {
    if (!block) return;
    // Temporary blocks are freed soon after they are taken, so search from
    // the newest.
    for (size_t i = held.size(); i-- > 0;) {
        if (held[i].block == block) {
            held_bytes -= held[i].size;
            held[i] = held.back();
            held.pop_back();
            std::free(block);
            return;
        }
    }
}

void heap_release_all() {
    for (const held_block& b : held) std::free(b.block);
    held.clear();
    held_bytes = 0;
    limit = SIZE_MAX;
}

size_t heap_bytes_held() { return held_bytes; }

void heap_set_limit(size_t bytes) { limit = bytes; }
