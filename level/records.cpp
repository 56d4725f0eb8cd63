// The level's records as loaded, and what the loader derives from them.
#include "level/records.h"

vertex* vertexes;
linedef* linedefs;
sidedef* sidedefs;
sector* sectors;
seg* segs;
subsector* subsectors;
node* nodes;
thing* things;
tobj** ss_extra;
uint8_t* side_borrowed;
texture_handle sky_texture;
uint16_t* stored_sector_tags;
uint32_t tobjs_made;
fixed start_x, start_y;
angle_t start_angle;
uint32_t num_vertexes, num_linedefs, num_sidedefs, num_sectors, num_segs, num_subsectors, num_nodes, num_things;
uint32_t node_tree_depth;
