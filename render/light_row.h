// The COLORMAP row a sector's light gives the surfaces it lights, before
// their depth darkens them further: 0 brightest, 31 darkest.
#pragma once
#include <cstdint>

#include "level/records.h"

inline int32_t light_row(const sector& s) { return 31 - s.light / 8; }
