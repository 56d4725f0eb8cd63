// Every allocation through operator new while counting is on: frames must
// take nothing once the first are made. Defined in a file of its own, so
// that no call site sees the replacement inlined.
#pragma once
#include <cstddef>

extern bool counting_news;
extern size_t news_counted;
