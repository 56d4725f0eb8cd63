// The alloc tests' operator new, counting.
#include "tests/new_counter.h"

#include <cstdlib>
#include <new>

// Routes global new and delete through malloc and free, counting requests while switched on.
bool counting_news;
size_t news_counted;

void* operator new(size_t n) {
    if (counting_news) news_counted++;
    // malloc(0) may return null, which would throw here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
