// The boxes that the things of each subtree can be seen in, made once per level.
#include "render/thing_reach.h"

#include <algorithm>

#include "level/node_walk.h"
#include "level/records.h"
#include "render/level_summary.h"
#include "surfaces/sprites.h"

namespace {

// Per subsector and per node: top, bottom, left, right; an empty box has
// its top below its bottom.
level_summary<int16_t[4]> reach_boxes;

constexpr int16_t EMPTY[4] = {INT16_MIN, INT16_MAX, INT16_MAX, INT16_MIN};

bool is_empty(const int16_t box[4]) { return box[BOX_TOP] < box[BOX_BOTTOM]; }

void add_to(int16_t box[4], const int16_t other[4]) {
    if (is_empty(other)) return;
    box[BOX_TOP] = std::max(box[BOX_TOP], other[BOX_TOP]);
    box[BOX_BOTTOM] = std::min(box[BOX_BOTTOM], other[BOX_BOTTOM]);
    box[BOX_LEFT] = std::min(box[BOX_LEFT], other[BOX_LEFT]);
    box[BOX_RIGHT] = std::max(box[BOX_RIGHT], other[BOX_RIGHT]);
}

// How far from its place any picture of the thing reaches sideways: a
// picture spans its left offset on one side and the rest of its width on
// the other, mirrored or not.
int32_t sideways_reach(const tobj& t) {
    int32_t reach = 0;
    for (const auto& rotations : t.frames)
        for (const Sprite* s : rotations)
            if (s)
                reach =
                    std::max({reach, std::abs((int32_t)s->left_offset), std::abs(s->width - (int32_t)s->left_offset)});
    return reach;
}

int16_t clamp16(int64_t v) { return (int16_t)std::clamp<int64_t>(v, INT16_MIN, INT16_MAX); }

}  // namespace

void prepare_thing_reach() {
    reach_boxes.make([](int16_t(*ss)[4], int16_t(*nd)[4]) {
        for (uint32_t s = 0; s < num_subsectors; s++) {
            std::copy(EMPTY, EMPTY + 4, ss[s]);
            for (const tobj* t = ss_extra[s]; t; t = t->next) {
                const int64_t r = sideways_reach(*t) + 1;
                const int64_t x = t->x >> 16, y = t->y >> 16;
                const int16_t box[4] = {clamp16(y + r), clamp16(y - r), clamp16(x - r), clamp16(x + r)};
                add_to(ss[s], box);
            }
        }
        for (uint32_t n = 0; n < num_nodes; n++) std::copy(EMPTY, EMPTY + 4, nd[n]);
        for_each_node_children_first([&](uint32_t n) {
            for (uint32_t c : {nodes[n].right_child, nodes[n].left_child})
                add_to(nd[n], (c & SUBSECTOR_BIT) ? ss[c & ~SUBSECTOR_BIT] : nd[c]);
        });
    });
}

void thing_reach_reset() { reach_boxes.forget(); }

void check_thing_reach() { reach_boxes.check(); }

const int16_t* thing_reach_box(uint32_t child) {
    if (!reach_boxes.fits) return nullptr;
    const int16_t* box = reach_boxes.of(child);
    return is_empty(box) ? nullptr : box;
}
