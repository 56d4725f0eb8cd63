// The headless sequence of start-up and frames, in one place.
#include "tools/headless_run.h"

#include "anim/level_clock.h"
#include "base/heap.h"
#include "base/keys.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "render/bsp.h"
#include "render/compositor.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"

// The palette is uploaded only once the level set has loaded; a failure of either returns 0 before
// the clocks are touched.
int headless_load(const wad_choice& wads) {
    if (!load_level_set(wads) || !upload_palette()) return 0;
    // Zeroed before clock_ms() is read, so that both of the frame driver's clocks start at the new
    // run's 0 and not at an earlier run's time.
    headless_clock = 0;
    frame_clock = tick_clock = clock_ms();
    return 1;
}

void headless_place(fixed x, fixed y, angle_t angle) {
    view_x = x;
    view_y = y;
    view_angle = angle;
    eye_height = 40;
}

int headless_frame(uint8_t* target, int width, int height, int stride) {
    return drive_frame(target, width, height, stride ? stride : width);
}

void headless_advance(uint32_t ms) {
    headless_clock += ms;
    // Only frame_clock is read again here; tick_clock stays as the last frame left it.
    frame_clock = clock_ms();
}

void headless_reset() {
    heap_fail_never();
    frame_reset();
    level_reset();
    level_clock_reset();
    // The fields from here on have no reset of their own above, so each gets its starting value by
    // hand.
    for (auto& k : key_down) k = 0;
    headless_clock = 0;
    frame_clock = 0;
    compose_threads = 1;
    wall_pass_rows = 256;
    bsp_culling = true;
    keep_list_heads = false;
    frame_shares = {};
    headless_steps_pattern.clear();
    headless_steps_shown = 0;
    headless_write_error.clear();
}
