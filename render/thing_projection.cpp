#include "render/thing_projection.h"

#include "level/loader.h"
#include "level/records.h"
#include "render/bsp.h"
#include "render/events.h"
#include "render/subsector.h"
#include "render/view.h"
#include "surfaces/sprites.h"

void project_things(uint32_t subsector) {
    for (const tobj* t = ss_extra[subsector]; t; t = t->next) {
        // A full pool skips this and every later thing of the frame.
        if (tobj_events_next == tobj_events + MAX_TOBJ_EVENTS) return;
        fixed dx = (fixed)((uint32_t)t->x - (uint32_t)frame_view_x);
        fixed dy = (fixed)((uint32_t)t->y - (uint32_t)frame_view_y);
        fixed depth = (fixed)((uint32_t)fixed_mul(dx, frame_cos) + (uint32_t)fixed_mul(dy, frame_sin));
        if (depth < FIXED_ONE) continue;
        tobj_event* e = tobj_events_next++;
        e->depth = depth;
        e->lateral = (fixed)((uint32_t)fixed_mul(dy, frame_cos) - (uint32_t)fixed_mul(dx, frame_sin));
        if (t->hanging == 1)
            e->eye_above_base =
                (int16_t)(view_z - cur_sector->ceiling_height + sprite_picture(t, 0, 0)->height);
        else
            e->eye_above_base = (int16_t)(floor_dz >> 16);
        e->rotation = (uint8_t)(((uint16_t)(view_angle - t->angle + 0x9000) >> 13) & 7);
        e->light = cur_light & (int32_t)t->light_mask;
        e->tobj = t;
        insert_tobj_event(e);
    }
}
