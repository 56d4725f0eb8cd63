// Whether the eye stands outside the map, and the words that say so.
#include "viewer/outside_map.h"

#include "level/locate.h"
#include "level/records.h"
#include "render/view.h"
#include "viewer/messages.h"

namespace {

bool looked;  // at the eye's place below, on the level shown
fixed looked_x, looked_y;
bool outside;

}  // namespace

void say_if_outside_map() {
    if (!looked || view_x != looked_x || view_y != looked_y) {
        looked = true;
        looked_x = view_x;
        looked_y = view_y;
        outside = num_linedefs > 0 &&
                  !inside_some_sector(linedefs, num_linedefs, vertexes, view_x / 65536.0, view_y / 65536.0);
    }
    if (outside && message_now().empty()) show_message("outside the map");
}

void forget_outside_map() { looked = false; }
