// The node formats: a level whose nodes come in any format renders as the
// same level with classic nodes.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "level/nodes.h"
#include "level/records.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

class nodes_test : public frame_test {
protected:
    // Frames of the two rooms from both sides of their opening, looking
    // each way.
    std::vector<std::vector<uint8_t>> frames_of(const wad_builder& w) {
        use(w);
        std::vector<std::vector<uint8_t>> out;
        if (load() != 1) {
            ADD_FAILURE() << error_log();
            return out;
        }
        frame_clock = tick_clock = 0;
        for (double x : {64.0, 300.0, 480.0})
            for (double deg : {0.0, 45.0, 180.0, 300.0}) {
                EXPECT_EQ(frame_at(x, 128, deg), 1);
                out.push_back(target);
            }
        format = node_format();
        headless_reset();
        return out;
    }
    std::string format;
};

TEST_F(nodes_test, every_format_renders_the_frames_of_the_classic_nodes) {
    const level_fixture f = two_room_fixture();
    const auto classic = frames_of(f.wad());
    ASSERT_EQ(format, "classic");
    for (const char* signature : {"XNOD", "ZNOD", "XGLN", "ZGLN", "XGL2", "ZGL2", "XGL3", "ZGL3"}) {
        const auto frames = frames_of(with_extended_nodes(f, signature));
        EXPECT_EQ(format, signature);
        EXPECT_TRUE(frames == classic) << signature;
    }
}

TEST_F(nodes_test, extended_nodes_win_over_gl_nodes_beside_them) {
    const level_fixture f = two_room_fixture();
    wad_builder w = with_extended_nodes(f, "XNOD");
    for (auto& l : w.lumps)
        if (l.name == "SSECTORS") l.data = extended_nodes(f, "XGLN");
    use(w);
    ASSERT_EQ(load(), 1) << error_log();
    EXPECT_STREQ(node_format(), "XNOD");
}

}  // namespace
