// Saving and restoring what the frames change in a loaded level.
#include "anim/level_state.h"

#include <cstring>

#include "anim/movers.h"

level_state save_level_state() {
    level_state s;
    s.sector_copy.assign(sectors, sectors + num_sectors);
    s.side_copy.assign(sidedefs, sidedefs + num_sidedefs);
    if (side_borrowed) s.borrowed_copy.assign(side_borrowed, side_borrowed + num_sidedefs);
    for (const mover* m = mover_list; m; m = m->next) {
        s.directions.push_back(m->direction);
        s.carries.push_back(m->carry);
    }
    return s;
}

void restore_level_state(const level_state& s) {
    if (s.sector_copy.size() == num_sectors) std::memcpy(sectors, s.sector_copy.data(), sizeof(sector) * num_sectors);
    if (s.side_copy.size() == num_sidedefs) std::memcpy(sidedefs, s.side_copy.data(), sizeof(sidedef) * num_sidedefs);
    if (side_borrowed && s.borrowed_copy.size() == num_sidedefs)
        std::memcpy(side_borrowed, s.borrowed_copy.data(), num_sidedefs);
    size_t i = 0;
    for (mover* m = mover_list; m && i < s.directions.size(); m = m->next, i++) {
        m->direction = s.directions[i];
        m->carry = i < s.carries.size() ? s.carries[i] : 0;
    }
}
