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
        fixed dx = wrap_sub(t->x, frame_view_x);
        fixed dy = wrap_sub(t->y, frame_view_y);
        fixed depth = wrap_add(fixed_mul(dx, frame_cos), fixed_mul(dy, frame_sin));
        if (depth < FIXED_ONE) continue;
        tobj_event* e = take_tobj_event();
        e->depth = depth;
        e->lateral = wrap_sub(fixed_mul(dy, frame_cos), fixed_mul(dx, frame_sin));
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
