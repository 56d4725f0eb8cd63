// Things of a subsector turned into thing events at their depth and rotation.
#include "render/thing_projection.h"

#include "level/records.h"
#include "render/bsp.h"
#include "render/events.h"
#include "render/subsector.h"
#include "render/view.h"
#include "surfaces/sprites.h"

void project_things(uint32_t subsector) {
    for (const tobj* t = ss_extra[subsector]; t; t = t->next) {
        // In 64 bits: a thing may lie more than 32,768 units away, where the
        // 32-bit difference would wrap round to somewhere near. One as far
        // as its depth field cannot hold is left out.
        const int64_t dx = (int64_t)t->x - frame_view_x, dy = (int64_t)t->y - frame_view_y;
        const int64_t depth = ((dx * frame_cos) >> 16) + ((dy * frame_sin) >> 16);
        const int64_t lateral = ((dy * frame_cos) >> 16) - ((dx * frame_sin) >> 16);
        if (depth < FIXED_ONE || depth > INT32_MAX || lateral > INT32_MAX || lateral < INT32_MIN) continue;
        tobj_event* e = take_tobj_event();
        e->depth = (fixed)depth;
        e->lateral = (fixed)lateral;
        if (t->hanging == 1)
            e->eye_above_base = (int16_t)(view_z - cur_sector->ceiling_height + sprite_picture(t, 0, 0)->height);
        else
            e->eye_above_base = (int16_t)(floor_dz >> 16);
        e->rotation = (uint8_t)(((uint16_t)(view_angle - t->angle + 0x9000) >> 13) & 7);
        e->light = cur_light & (int32_t)t->light_mask;
        e->tobj = t;
        insert_tobj_event(e);
    }
}
