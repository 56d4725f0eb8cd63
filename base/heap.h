// Load-time heap blocks. The viewer never frees what a level uses; the blocks
// are recorded so that tests and tools can drop a whole level at once.
#pragma once
#include <cstddef>

void* heap_alloc(size_t size);   // null when memory is exhausted
void* heap_calloc(size_t size);  // zero-filled, null when exhausted
void heap_free(void* block);     // a block from heap_alloc
void heap_release_all();         // frees every block still held
size_t heap_bytes_held();
