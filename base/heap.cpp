// Load-time heap blocks, recorded so that a whole level can be dropped at once.
#include "base/heap.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "base/error.h"

namespace {
struct held_block {
    void* block;
    size_t size;
};
// Never destroyed: what the level holds stays reachable until the process
// ends, as the viewer means it to.
std::vector<held_block>& held = *new std::vector<held_block>;
size_t held_bytes = 0;

// The allocations left before the test hook makes them fail; UINT64_MAX
// while it is off.
uint64_t allocations_left = UINT64_MAX;

// The one place an allocation can fail: every caller gets a block or the
// load ends here.
void* hold(void* block, size_t size) {
    if (!block) fatal_error("out of mem");
    // The record of the block can run out of memory too.
    try {
        held.push_back({block, size});
    } catch (const std::bad_alloc&) {
        std::free(block);
        fatal_error("out of mem");
    }
    held_bytes += size;
    return block;
}

bool hook_refuses() {
    if (allocations_left == UINT64_MAX) return false;
    if (allocations_left == 0) return true;
    allocations_left--;
    return false;
}
}  // namespace

void* heap_alloc(size_t size) { return hold(hook_refuses() ? nullptr : std::malloc(size ? size : 1), size); }

// calloc leaves untouched pages unmapped: a large pixel map costs only what
// is written into it.
void* heap_calloc(size_t size) { return hold(hook_refuses() ? nullptr : std::calloc(size ? size : 1, 1), size); }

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
}

size_t heap_bytes_held() { return held_bytes; }

void heap_fail_after(uint64_t allocations) { allocations_left = allocations; }

void heap_fail_never() { allocations_left = UINT64_MAX; }
