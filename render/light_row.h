// The COLORMAP row a sector's light gives the surfaces it lights, before
// their depth darkens them further: 0 brightest, 31 darkest.
#pragma once
#include <cstdint>

#include "level/records.h"
#include "level/sector_transfers.h"

inline int32_t light_row(const sector& s) { return 31 - s.light / 8; }

// A floor's or ceiling's row: the light of the sector a transfer line names
// for it, else the sector's own.
inline int32_t floor_light_row(uint32_t s) { return light_row(sectors[floor_light_sector(s)]); }
inline int32_t ceiling_light_row(uint32_t s) { return light_row(sectors[ceiling_light_sector(s)]); }
