// The node formats: a level whose nodes come in any format renders as the
// same level with classic nodes.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "level/nodes.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/pick.h"
#include "shell/frame.h"
#include "shell/pick_answer.h"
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

// A line whose vertex is none of the map's nor the node builder's is
// refused in every node format, before the map or a seg's offset reads it.
TEST_F(nodes_test, a_line_beyond_every_vertex_is_refused_in_every_format) {
    level_fixture f = two_room_fixture();
    f.linedefs.push_back({0, 6, 1, 0, 0, 0, NO_SIDE});  // on no seg: only the map draws it
    for (const char* signature : {"classic", "XNOD", "ZNOD", "XGLN", "ZGLN", "XGL2", "ZGL2", "XGL3", "ZGL3"}) {
        use(std::string(signature) == "classic" ? f.wad() : with_extended_nodes(f, signature));
        EXPECT_EQ(load(), 0) << signature;
        EXPECT_EQ(last_error(), "level MAP01 in '" + path("main.wad") + "': bad vertex index in linedef 7")
            << signature;
        headless_reset();
    }
}

// Any tree the loader accepts is walked without the machine's stack: a
// chain of any depth draws the room as the room without nodes draws it,
// and a pixel of it is picked as there.
TEST_F(nodes_test, a_chain_of_any_depth_draws_the_room_as_it_is) {
    level_fixture plain = room_fixture();
    load_fixture(plain);
    ASSERT_EQ(frame_at(128, 128, 30), 1);
    const std::vector<uint8_t> room = target;
    headless_reset();
    struct {
        uint32_t depth;
    } cases[] = {{1}, {1000}, {1000000}};
    for (const auto& c : cases) {
        use(deep_chain_room(c.depth));
        ASSERT_EQ(load(), 1) << c.depth << ": " << error_log();
        EXPECT_EQ(node_tree_depth, c.depth);
        keep_list_heads = true;
        begin_pick(160, 100);
        ASSERT_EQ(frame_at(128, 128, 30), 1) << c.depth << ": " << error_log();
        const pick_answer a = describe_pick(end_pick());
        keep_list_heads = false;
        EXPECT_TRUE(target == room) << c.depth;
        EXPECT_TRUE(a.painted && a.kind == owner_kind::wall) << c.depth << ": " << pick_text(a);
        headless_reset();
    }
}

}  // namespace
