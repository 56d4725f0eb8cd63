// Frames that allocate nothing: a binary of its own, whose operator new
// counts what is taken while counting is on (the other tests keep the
// sanitizers' own).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replay/walk_file.h"
#include "shell/frame.h"
#include "tests/new_counter.h"
#include "tests/test_env.h"
#include "tools/headless_run.h"
#include "tools/key_script.h"
#include "viewer/walks.h"

namespace {

class recording_test : public level_test {};

TEST_F(recording_test, frames_recorded_and_rendered_allocate_nothing) {
    choose(std::string(QAX_DOOM_DIR) + "/freedoom1.wad", "E1M1");
    ASSERT_EQ(load(), 1);
    set_display_size(320, 200);
    std::string why;
    ASSERT_TRUE(start_recording(path("run.walk"), wads.list, "E1M1", why)) << why;
    std::vector<key_range> script;
    ASSERT_TRUE(parse_key_script("0-300:Up;100-200:Left,Shift", script, why));
    auto frame = [&](uint32_t f) {
        apply_key_script(script, f);
        // The first argument cycles through -1, 0 and 1, so a frame read back can be told from its
        // neighbours.
        record_frame((int)(f % 3) - 1, 0);
        ASSERT_TRUE(drive_frame(frame_memory(), display_width(), display_height(), display_stride()));
        headless_advance(28);
    };
    // Twenty frames run uncounted, so what is allocated only on the first frames stays out of the
    // count.
    for (uint32_t f = 0; f < 20; f++) frame(f);
    news_counted = 0;
    counting_news = true;
    // Numbering goes on from 20, which keeps the key script in step; its Left and Shift keys at
    // 100 fall inside the counted frames.
    for (uint32_t f = 20; f < 300; f++) frame(f);
    // Switched off before the checks and the reading back, which may allocate themselves.
    counting_news = false;
    EXPECT_EQ(news_counted, 0u);
    // Had the recording ended early, the zero count would say nothing about recorded frames.
    ASSERT_TRUE(recording());
    stop_recording();
    walk w;
    ASSERT_TRUE(read_walk(path("run.walk"), w, why)) << why;
    EXPECT_EQ(w.frames.size(), 300u);
    // Frame 150 was given 150 % 3 - 1 = -1.
    EXPECT_EQ(w.frames[150].dx, 150 % 3 - 1);
}

}  // namespace
