// The transfer lines' sectors, found once after load.
#include "level/sector_transfers.h"

#include "base/heap.h"

sector_transfer* sector_transfers;

namespace {

bool is_transfer(uint16_t special) {
    return special == FLOOR_LIGHT_LINE || special == CEILING_LIGHT_LINE || special == SKY_LINE ||
           special == MIRRORED_SKY_LINE;
}

}  // namespace

void make_sector_transfers() {
    sector_transfers = nullptr;
    for (uint32_t i = 0; i < num_linedefs; i++) {
        const linedef& l = linedefs[i];
        if (!is_transfer(l.special)) continue;
        if (!sector_transfers) {
            sector_transfers = (sector_transfer*)heap_alloc(sizeof(sector_transfer) * (num_sectors ? num_sectors : 1));
            for (uint32_t s = 0; s < num_sectors; s++) sector_transfers[s] = {NO_TRANSFER, NO_TRANSFER, NO_TRANSFER};
        }
        // Tag 0 names the untagged sectors, as a mover's line does; the
        // tags are read as stored, before the movers clear theirs.
        for (uint32_t s = 0; s < num_sectors; s++) {
            if (stored_sector_tags[s] != l.tag) continue;
            sector_transfer& t = sector_transfers[s];
            uint32_t& slot = l.special == FLOOR_LIGHT_LINE     ? t.floor_light_line
                             : l.special == CEILING_LIGHT_LINE ? t.ceiling_light_line
                                                               : t.sky_line;
            slot = i;
        }
    }
}

void sector_transfers_forget() { sector_transfers = nullptr; }
