// Memory that runs out: every block comes from the one allocator, which
// ends the load (or frame) with "out of mem" and leaves nothing half made
// that the next load would trip over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "base/heap.h"
#include "level/nodes.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"

namespace {

// headless_reset turns the hook off after each test.
class out_of_memory_test : public frame_test {};

TEST_F(out_of_memory_test, the_hook_fails_allocations_after_the_count_until_it_is_off) {
    for (uint64_t n : {0, 1, 3}) {
        heap_fail_after(n);
        uint64_t taken = 0;
        const bool ran = run_protected([&] {
            for (;; taken++) {
                uint8_t* block = (uint8_t*)(taken % 2 ? heap_calloc(64) : heap_alloc(64));
                block[63] = 1;  // a block given is whole
            }
        });
        EXPECT_FALSE(ran) << n;
        EXPECT_EQ(taken, n);
        EXPECT_STREQ(last_error_message, "out of mem") << n;
        EXPECT_EQ(last_error(), "out of mem") << n;
        // Still refused until the hook is off.
        EXPECT_FALSE(run_protected([] { heap_alloc(1); })) << n;
        heap_fail_never();
        EXPECT_TRUE(run_protected([] { heap_free(heap_alloc(1)); })) << n;
        heap_release_all();
    }
}

// A level whose load takes every kind of block: directories and lumps,
// textures and flats, sprites and their things, nodes read or built, the
// summaries made after load, the event pools and the movers.
level_fixture level_with_everything(bool built_nodes) {
    level_fixture f;
    if (built_nodes) {
        const sector blinking = sector_of(0, 128, "FLOOR1", "CEIL1", 160, 1);
        const sector door = sector_of(0, 0, "FLOOR1", "CEIL1");
        f = row_of_rooms({blinking, door, blinking}, {{1, 0, false}, {}});
    } else {
        f = two_room_fixture();
        f.sectors[1].special = 8;  // a glowing light
    }
    f.things.push_back({64, 64, 0, 2001, 7});  // a shotgun, a thing of its own sprite
    f.sprites.push_back({"SHOTA0", solid_picture(8, 8, 40)});
    return f;
}

std::string in_level(const std::string& message, const std::string& file) {
    return "level MAP01 in '" + file + "': " + message;
}

// Memory runs out at the first, the second, ... allocation of the load, up
// to the count a whole load takes: each load fails with the one message,
// before the level is known or in it, and gives all its blocks back; the
// load after it, with memory enough, is the level as a first load makes it.
TEST_F(out_of_memory_test, a_load_that_runs_out_of_memory_at_any_allocation_fails_cleanly) {
    for (bool built_nodes : {false, true}) {
        SCOPED_TRACE(built_nodes ? "nodes built" : "nodes read");
        const level_fixture f = level_with_everything(built_nodes);
        load_fixture(f);
        ASSERT_EQ(nodes_built_note().empty(), !built_nodes);
        ASSERT_EQ(frame_at(96, 96, 30), 1);
        const std::vector<uint8_t> whole = target;
        headless_reset();
        EXPECT_EQ(heap_bytes_held(), 0u);

        int before_level = 0, in_it = 0;
        uint64_t n = 0;
        for (;; n++) {
            ASSERT_LT(n, 100000u) << "a load that never ends";
            heap_fail_after(n);
            const int loaded = load();
            heap_fail_never();
            if (loaded) break;
            const std::string e = last_error();
            if (e == "out of mem") {
                before_level++;
            } else {
                EXPECT_EQ(e, in_level("out of mem", path("main.wad"))) << "allocation " << n;
                in_it++;
            }
            headless_reset();
            EXPECT_EQ(heap_bytes_held(), 0u) << "allocation " << n;
        }
        // The list's copy and the directory come before the level is
        // found, the rest inside it.
        RecordProperty(built_nodes ? "allocations_built" : "allocations_read", (int)n);
        EXPECT_GE(before_level, 2);
        EXPECT_GT(in_it, 20);
        ASSERT_EQ(frame_at(96, 96, 30), 1);
        EXPECT_EQ(target, whole);
        headless_reset();
    }
}

}  // namespace
