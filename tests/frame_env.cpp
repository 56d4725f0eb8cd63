// Frames of fixture levels, with the frame state put back after each test.
#include "tests/frame_env.h"

#include <cmath>

#include "base/keys.h"
#include "platform/platform_headless.h"
#include "render/compositor.h"
#include "render/events.h"
#include "render/view.h"
#include "shell/frame.h"

void frame_test::load_fixture(const level_fixture& f) {
    use(f);
    // A failure here returns from this helper only, so the calling test still runs on.
    ASSERT_EQ(load(), 1) << error_log();
}

int frame_test::frame_at(double x, double y, double deg, int w, int h) {
    view_x = (fixed)(x * 65536);
    view_y = (fixed)(y * 65536);
    // A full turn is 65536 units: 90 degrees gives 16384, and 10 degrees rounds to 1820.
    view_angle = (angle_t)(int)std::lround(deg * 65536 / 360);
    // Refilled with zeros, so no pixel of an earlier frame, perhaps of another size, remains.
    target.assign((size_t)w * h, 0);
    return drive_frame(target.data(), w, h, w);
}

int frame_test::wall_count() const { return (int)events_taken(wall_events); }

int frame_test::floor_count() const { return (int)events_taken(floor_events); }
