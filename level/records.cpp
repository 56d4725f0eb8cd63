#include "level/records.h"

vertex* vertexes;
linedef* linedefs;
sidedef* sidedefs;
sector* sectors;
seg* segs;
subsector* subsectors;
node* nodes;
thing* things;
uint32_t num_vertexes, num_linedefs, num_sidedefs, num_sectors, num_segs, num_subsectors, num_nodes, num_things;
