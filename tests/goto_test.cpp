// Jumping to a line, a sector or a thing: the frame from the place --goto
// gives shows the element at its middle pixel, the eye stays on the near
// side of every wall, and a target the level lacks is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/locate.h"
#include "level/records.h"
#include "render/compositor.h"
#include "render/pick.h"
#include "render/view.h"
#include "shell/frame.h"
#include "shell/goto_place.h"
#include "shell/pick_answer.h"
#include "tests/frame_env.h"

namespace {

TEST(goto_parse_test, reads_each_form_and_refuses_the_rest) {
    struct {
        std::string text;
        bool ok;
        std::string back;  // as goto_text gives it
    } cases[] = {
        {"line 3", true, "line 3"},
        {"line 3:back", true, "line 3:back"},
        {"line 3:front:upper", true, "line 3:front:upper"},
        {"line 010:back:lower", true, "line 10:back:lower"},
        {"sector 0", true, "sector 0"},
        {"thing 12", true, "thing 12"},
        {"line", false, ""},
        {"line x", false, ""},
        {"line -1", false, ""},
        {"line 3:side", false, ""},
        {"line 3:back:top", false, ""},
        {"line 3:back:lower:x", false, ""},
        {"sector 1:back", false, ""},
        {"thing 2:front", false, ""},
        {"wall 3", false, ""},
        {"line  3", false, ""},
        {"line 4294967296", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        goto_target t;
        std::string error;
        EXPECT_EQ(parse_goto(c.text, t, error), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(goto_text(t), c.back);
        else
            EXPECT_NE(error.find("must be line N"), std::string::npos) << c.text << ": " << error;
    }
}

class goto_test : public frame_test {
protected:
    void TearDown() override {
        keep_list_heads = false;
        frame_test::TearDown();
    }
    // The place for the target, and what the middle pixel of the frame
    // from there shows, in a few words.
    std::string seen_from(const std::string& text, int width = 320, int height = 200) {
        goto_target t;
        std::string error;
        EXPECT_TRUE(parse_goto(text, t, error)) << error;
        view_place place;
        if (!goto_place(t, 60, 45, place, error)) return "refused: " + error;
        place_view(place);
        keep_list_heads = true;
        begin_pick(width / 2, height / 2);
        target.assign((size_t)width * height, 0);
        EXPECT_TRUE(drive_frame(target.data(), width, height, width));
        const pick_answer a = describe_pick(end_pick());
        eye_sector = subsectors[subsector_at(view_x, view_y)].sector;
        if (a.kind == owner_kind::wall)
            return "line " + std::to_string(a.line) + (a.side ? " back " : " front ") + wall_part_name(a.part);
        if (a.kind == owner_kind::thing) return "thing " + std::to_string(a.thing);
        return owner_kind_name(a.kind);
    }
    uint32_t eye_sector = 0;
};

// Two rooms, the right one's floor 16 up and its ceiling 16 down, joined
// by line 3; a player start stands in the left room facing north.
TEST_F(goto_test, each_target_is_at_the_middle_of_its_frame) {
    level_fixture f = two_room_fixture();
    f.things = {{128, 40, 90, 1, 7}};
    load_fixture(f);
    struct {
        std::string target, seen;
        uint32_t eye_sector;
    } cases[] = {
        {"line 3:front:upper", "line 3 front upper", 0},
        {"line 3:front:lower", "line 3 front lower", 0},
        // Through the opening: the far wall of the right room.
        {"line 3:front:middle", "line 5 front middle", 0},
        // Seen from the left room: the opening lets the eye through.
        {"line 5", "line 5 front middle", 0},
        // Too long to show whole from inside its room: the eye stands
        // beyond the opening, which lets it through at its height.
        {"line 0", "line 0 front middle", 1},
        // The sector's longest line is its first, the opening (all are
        // 256 long): through it, the left room's west wall.
        {"sector 1", "line 0 front middle", 1},
        {"sector 0", "line 0 front middle", 0},
        {"thing 0", "thing 0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seen_from(c.target), c.seen) << c.target;
        EXPECT_EQ(eye_sector, c.eye_sector) << c.target;
    }
}

// A line that wants more room than there is: the eye stops short of the
// wall behind it and still faces the line.
TEST_F(goto_test, the_eye_stays_in_front_of_the_wall_behind) {
    level_fixture f = room_fixture();
    // A room 1024 wide and 64 deep: line 0 (the west wall) is 64 long, the
    // south wall (line 3) 1024, far too long to show whole from 64 away.
    f.vertexes = {{0, 0}, {0, 64}, {1024, 64}, {1024, 0}};
    f.things = {{512, 32, 0, 1, 7}};
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    load_fixture(f);
    EXPECT_EQ(seen_from("line 3"), "line 3 front middle");
    EXPECT_GT(view_y, 0);
    EXPECT_LT(view_y, 64 * 65536);
    EXPECT_EQ(seen_from("line 0"), "line 0 front middle");
    EXPECT_LT(view_x, 1024 * 65536);
}

// A U-shaped sector's centroid lies in its notch, outside it: the view
// goes to the middle of one of its subsectors instead.
TEST_F(goto_test, a_sector_whose_centre_lies_outside_it_is_seen_from_inside) {
    level_fixture f = room_fixture();
    f.vertexes = {{0, 0}, {0, 512}, {128, 512}, {128, 128}, {384, 128}, {384, 512}, {512, 512}, {512, 0}};
    f.sidedefs.clear();
    f.linedefs.clear();
    for (uint16_t i = 0; i < 8; i++) {
        f.sidedefs.push_back(side("-", "-", "WALL", 0));
        f.linedefs.push_back({i, (uint16_t)((i + 1) % 8), 1, 0, 0, i, NO_SIDE});
    }
    f.things = {{64, 64, 0, 1, 7}};
    f.segs.clear();
    f.subsectors.clear();
    f.nodes.clear();
    load_fixture(f);
    EXPECT_NE(seen_from("sector 0"), "refused");
    EXPECT_EQ(eye_sector, 0u);
    // Inside the U, not in the notch between its arms.
    const double x = view_x / 65536.0, y = view_y / 65536.0;
    EXPECT_FALSE(x > 128 && x < 384 && y > 128) << x << "," << y;
}

TEST_F(goto_test, what_the_level_lacks_is_refused) {
    load_fixture(two_room_fixture());
    EXPECT_EQ(seen_from("line 7"), "refused: the level has no line 7 (it has 7)");
    EXPECT_EQ(seen_from("sector 2"), "refused: the level has no sector 2 (it has 2)");
    EXPECT_EQ(seen_from("thing 1"), "refused: the level has no thing 1 (it has 1)");
    EXPECT_EQ(seen_from("line 0:back"), "refused: line 0 has no back side");
}

}  // namespace
