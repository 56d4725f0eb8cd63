// The projection: steps per pixel, column slopes and the sine tables.
#include <gtest/gtest.h>

#include "render/frame_target.h"
#include "render/projection.h"
#include "render/view.h"
#include "shell/frame.h"
#include "tools/headless_run.h"

namespace {

// Checks projection_step alone, then sets the shared target size and view angles, runs
// setup_projection and reads back the globals it fills. Values are 16.16 fixed point.
TEST(projection, steps_and_tables) {
    struct {
        int fov, pixels;
        fixed step;
    } cases[] = {{60, 320, 307}, {45, 200, 327},  {90, 320, 409}, {90, 200, 655}, {170, 320, 12},
                 {10, 320, 12},  {120, 320, 307}, {1, 320, 1},    {2, 200, 1}};
    // The step doesn't keep growing with the angle: 60 and 120 degrees both give 307 at 320
    // pixels.
    for (const auto& c : cases) EXPECT_EQ(projection_step(c.fov, c.pixels), c.step) << c.fov << " " << c.pixels;
    render_target.width = render_target.pitch = 320;
    render_target.height = 200;
    fov_x = 60;
    fov_y = 45;
    // A stale value, so the 100 expected below (half of 200 rows) must come from setup_projection.
    horizon_row = 3;
    setup_projection();
    EXPECT_EQ(horizon_row, 100);
    EXPECT_EQ(proj_x, 307);
    EXPECT_EQ(proj_y, 327);
    EXPECT_EQ(column_slope[0], 160 * 307);
    EXPECT_EQ(column_slope[160], 0);
    EXPECT_EQ(column_slope[319], -159 * 307);
    EXPECT_EQ(sin_table[0], 0);
    // 1024 entries make a full turn: sin(2π/1024) * 65536 is about 402.1, stored as 402.
    EXPECT_EQ(sin_table[1], 402);
    EXPECT_EQ(sin_table[256], 65536);
    EXPECT_EQ(sin_table[512], 0);
    EXPECT_EQ(sin_table[768], -65536);
    EXPECT_EQ(sin_table[1023], -402);
    EXPECT_EQ(cos_table[256], 0);
    EXPECT_EQ(cos_table[512], -65536);
    for (int i = 0; i < 512; i++) EXPECT_EQ(sin_table[i], -sin_table[i + 512]) << i;
    headless_reset();
}

}  // namespace
