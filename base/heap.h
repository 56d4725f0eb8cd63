// Load-time heap blocks. The viewer never frees what a level uses; the blocks
// are recorded so that tests and tools can drop a whole level at once.
// Taking a block never returns null: when memory is exhausted the load (or
// frame) ends through fatal_error with "out of mem", so no caller checks.
#pragma once
#include <cstddef>
#include <cstdint>

void* heap_alloc(size_t size);
void* heap_calloc(size_t size);  // zero-filled
void heap_free(void* block);     // a block from heap_alloc or heap_calloc
void heap_release_all();         // frees every block still held
size_t heap_bytes_held();

// For the tests of what a load does when memory runs out: after the next
// allocations blocks have been taken, every later one fails as an exhausted
// heap would, until heap_fail_never.
void heap_fail_after(uint64_t allocations);
void heap_fail_never();
