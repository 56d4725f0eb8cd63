// The viewer's additions that need no window: naming a level on the
// command line, swapping and reloading levels, the watch over the files,
// screenshots, the printed view, the hole highlight and the hidden counter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "anim/movers.h"
#include "base/error.h"
#include "base/heap.h"
#include "base/keys.h"
#include "base/little_endian.h"
#include "level/records.h"
#include "platform/file_watch.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "platform/screenshot.h"
#include "render/compositor.h"
#include "render/frame_target.h"
#include "render/holes.h"
#include "render/map_view.h"
#include "render/projection.h"
#include "render/view.h"
#include "replay/flight_path.h"
#include "shell/cli_values.h"
#include "shell/frame.h"
#include "shell/frame_text.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "tests/frame_env.h"
#include "tools/headless_run.h"
#include "viewer/flights.h"
#include "viewer/frame_hooks.h"
#include "viewer/key_table.h"
#include "viewer/level_swap.h"
#include "viewer/messages.h"
#include "viewer/overlays.h"
#include "viewer/shown_level.h"
#include "viewer/waiting_screen.h"
#include "wad/wad.h"

namespace {

bytes read_file_bytes(const std::string& p) {
    const std::string text = read_file(p);
    return bytes(text.begin(), text.end());
}

class viewer_additions_test : public frame_test {
protected:
    void TearDown() override {
        forget_good_copies();
        wad_files_never_change = false;
        frame_test::TearDown();
    }
    // Two levels in one file, MAP01 a room with a flickering light.
    wad_builder two_levels() {
        level_fixture f = room_fixture();
        f.sectors[0].special = 1;
        wad_builder w = f.wad();
        level_fixture second = room_fixture();
        second.marker = "MAP02";
        second.things[0].x = 64;
        second.add_level(w);
        return w;
    }
    // two_levels as main.wad, MAP01 loaded and its files kept for reloads,
    // and a first frame.
    void load_two_levels() {
        two_levels().write(path("main.wad"));
        choose(path("main.wad"), "MAP01");
        ASSERT_EQ(load(), 1) << error_log();
        std::string why;
        ASSERT_TRUE(keep_good_copies(wads, why)) << why;
        ASSERT_EQ(frame_at(100, 90, 30), 1);
    }
    // The loaded files with another level named.
    wad_choice level(const std::string& name) const { return choice_with_level(wads, name); }
};

// A level named on the command line is looked for in every file of the
// list, the last first, as every name is; only a name no file has as a
// marker is refused.
TEST_F(viewer_additions_test, a_level_named_on_the_command_line_is_found_in_any_file) {
    two_levels().write(path("a.wad"));
    level_fixture other = room_fixture();
    other.marker = "E1M1";
    other.wad().write(path("b.wad"));
    wad_builder().add("TEXTURE1", room_fixture().texture1).write(path("textures.wad"));
    struct {
        const char* list;
        const char* level;
        const char* message;  // "" when the level is there
        const char* holder;   // the file it loads from
    } cases[] = {
        {"a.wad", "MAP02", "", "a.wad"},
        {"a.wad", "MAP03", "no level 'MAP03' in any file of the list; the set has: MAP01 MAP02", ""},
        // Markers are matched as written; one that differs only in case is offered.
        {"a.wad", "map01", "no level 'map01' in any file of the list; did you mean MAP01? The set has: MAP01 MAP02",
         ""},
        {"b.wad;a.wad", "e1M1", "no level 'e1M1' in any file of the list; did you mean E1M1?", ""},
        {"a.wad", "MAP01X", "no level 'MAP01X' in any file of the list; the set has: MAP01 MAP02", ""},
        {"a.wad", "MAP0", "no level 'MAP0' in any file of the list; the set has: MAP01 MAP02", ""},
        {"b.wad;a.wad", "E1M1", "", "b.wad"},
        {"a.wad;b.wad", "E1M1", "", "b.wad"},
        // A file of resources last, over the levels of the one before.
        {"a.wad;textures.wad", "MAP02", "", "a.wad"},
        {"b.wad;a.wad;textures.wad", "MAP04", "no level 'MAP04' in any file of the list; the set has: E1M1 MAP01 MAP02",
         ""},
        {"missing.wad", "MAP01", "cannot open 'missing.wad'", ""},
    };
    for (const auto& c : cases) {
        choose(c.list, c.level);  // as the programs choose from --wad and --level
        std::remove(path("error.log").c_str());
        const bool expected = c.message[0] == 0;
        EXPECT_EQ(check_level_name(wads), expected ? 1 : 0) << c.list << " " << c.level;
        if (!expected) {
            EXPECT_NE(last_error().find(c.message), std::string::npos) << last_error();
        }
        EXPECT_EQ(heap_bytes_held(), 0u) << "the set stays closed";
        if (!expected) continue;
        ASSERT_EQ(load(), 1) << c.list << " " << c.level << ": " << error_log();
        EXPECT_STREQ(level_name_loaded(), c.level) << c.list;
        EXPECT_STREQ(wad_file_name(level_slot), c.holder) << c.list << " " << c.level;
        headless_reset();
    }
}

TEST_F(viewer_additions_test, a_reload_keeps_the_view_and_a_failed_one_keeps_the_level_as_it_was) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    std::string why;
    eye_height = 55;
    horizon_row = 80;
    // The light moves with the frames.
    for (uint32_t t = 0; t < 300; t += 28) {
        frame_clock = t;
        ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    }
    ASSERT_NE(mover_list, nullptr);
    const view_state before = save_view();

    // Reloaded: the same level from its start heights, the viewer where it was.
    ASSERT_TRUE(swap_level(level("MAP01"), true, why)) << why;
    EXPECT_EQ(save_view().x, before.x);
    EXPECT_EQ(save_view().angle, before.angle);
    EXPECT_EQ(eye_height, 55);
    EXPECT_EQ(horizon_row, 80);
    EXPECT_EQ(sectors[0].light, 160);

    // Moved on, then the file is broken: the level comes back as it was.
    for (uint32_t t = 300; t < 600; t += 28) {
        frame_clock = t;
        ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    }
    const std::vector<sector> sectors_before(sectors, sectors + num_sectors);
    const std::vector<sidedef> sides_before(sidedefs, sidedefs + num_sidedefs);
    const uint16_t direction_before = mover_list->direction;
    const view_state view_before = save_view();
    write_file(path("main.wad"), bytes{'P', 'W', 'A', 'D', 0, 0});
    EXPECT_FALSE(swap_level(level("MAP01"), true, why));
    EXPECT_NE(why.find("too short for a wad header"), std::string::npos) << why;
    ASSERT_EQ(num_sectors, sectors_before.size());
    EXPECT_EQ(std::memcmp(sectors, sectors_before.data(), sizeof(sector) * num_sectors), 0);
    EXPECT_EQ(std::memcmp(sidedefs, sides_before.data(), sizeof(sidedef) * num_sidedefs), 0);
    EXPECT_NE(sectors[0].light, 160) << "the light as it had moved";
    EXPECT_EQ(mover_list->direction, direction_before);
    EXPECT_EQ(save_view().y, view_before.y);
    EXPECT_EQ(save_view().horizon_row, 80);
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);

    // A level that is gone fails the same way; the next level loads at its start.
    EXPECT_FALSE(swap_level(level("MAP07"), true, why));
    two_levels().write(path("main.wad"));
    ASSERT_TRUE(swap_level(level("MAP02"), false, why)) << why;
    EXPECT_EQ(view_x, 64 << 16);
    EXPECT_STREQ(level_name_loaded(), "MAP02");
}

TEST_F(viewer_additions_test, a_reload_whose_level_is_gone_fails_and_keeps_the_level) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    std::string why;
    ASSERT_TRUE(swap_level(level("MAP02"), false, why)) << why;
    ASSERT_EQ(view_x, 64 << 16);
    // The file now holds MAP01 only: the first level must not be shown as MAP02.
    room_fixture().wad().write(path("main.wad"));
    EXPECT_FALSE(swap_level(level("MAP02"), true, why));
    EXPECT_NE(why.find("no level 'MAP02' in any file of the list; the set has: MAP01"), std::string::npos) << why;
    EXPECT_STREQ(level_name_loaded(), "MAP02");
    EXPECT_EQ(things[0].x, 64) << "MAP02's own things, from its copy";
    EXPECT_EQ(view_x, 64 << 16);
}

TEST_F(viewer_additions_test, a_fifo_in_a_files_place_fails_the_reload_at_once) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    std::remove(path("main.wad").c_str());
    ASSERT_EQ(mkfifo(path("main.wad").c_str(), 0644), 0);
    std::string why;
    EXPECT_FALSE(swap_level(level("MAP01"), true, why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_STREQ(level_name_loaded(), "MAP01");
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
}

// The good set is kept in memory: no temporary folder, whatever TMPDIR
// says, and only the parts of each file that the load read: not the other
// level's lumps, nor a hole in a sparse file.
TEST_F(viewer_additions_test, the_good_set_is_kept_in_memory_by_the_parts_the_load_read) {
    setenv("TMPDIR", path("not-a-folder").c_str(), 1);
    write_file(path("not-a-folder"), bytes{1});
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    const uint64_t file_bytes = read_file(path("main.wad")).size();
    const uint64_t map01_bytes = good_copies_bytes();
    EXPECT_GT(map01_bytes, 0u);
    EXPECT_LT(map01_bytes, file_bytes) << "MAP02's lumps are not kept";
    // Two gigabytes of hole after the lumps: nothing of it is kept.
    ASSERT_EQ(truncate(path("main.wad").c_str(), 2000000000), 0);
    std::string why;
    ASSERT_TRUE(swap_level(level("MAP02"), false, why)) << why;
    EXPECT_LT(good_copies_bytes(), file_bytes);
    EXPECT_EQ(good_copies_bytes(), map01_bytes) << "the same resources, and a level of the same size";
    // Broken on disk: MAP02 comes back from memory.
    write_file(path("main.wad"), bytes{'P', 'W', 'A', 'D'});
    EXPECT_FALSE(swap_level(level("MAP01"), false, why));
    EXPECT_STREQ(level_name_loaded(), "MAP02");
    EXPECT_FALSE(level_lost);
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    unsetenv("TMPDIR");
}

TEST_F(viewer_additions_test, a_snapshot_reads_nothing_before_it_is_asked_and_refuses_what_is_no_file) {
    // A directory whose one lump lies past two gigabytes, in a sparse file:
    // opened, and nothing of it read.
    wad_builder().add("DATA", {1}).write(path("big.wad"));
    bytes b = read_file_bytes(path("big.wad"));
    const uint32_t dir = (uint32_t)(b[8] | b[9] << 8 | b[10] << 16 | (uint32_t)b[11] << 24);
    const uint32_t far = 0x90000000u;
    for (int i = 0; i < 4; i++) b[dir + i] = (uint8_t)(far >> (8 * i));
    write_file(path("big.wad"), b);
    ASSERT_EQ(truncate(path("big.wad").c_str(), (off_t)far + 16), 0);
    wad_snapshot s;
    std::string why;
    ASSERT_TRUE(open_snapshot(path("big.wad"), s, nullptr, why)) << why;
    EXPECT_TRUE(s.present);
    EXPECT_EQ(snapshot_bytes(s), 0u);
    uint8_t header[12];
    ASSERT_TRUE(read_snapshot_part(s, 0, 12, header, why)) << why;
    EXPECT_EQ(std::memcmp(header, b.data(), 12), 0);
    EXPECT_EQ(snapshot_bytes(s), 12u);
    finish_snapshot(s, true);
    EXPECT_EQ(snapshot_bytes(s), 12u) << "read by the load, so kept";
    EXPECT_FALSE(read_snapshot_part(s, 12, 4, header, why)) << "closed: what was not kept is not there";
    // A FIFO is refused without waiting for a writer.
    ASSERT_EQ(mkfifo(path("fifo.wad").c_str(), 0644), 0);
    EXPECT_FALSE(open_snapshot(path("fifo.wad"), s, nullptr, why));
    EXPECT_EQ(why, "cannot read '" + path("fifo.wad") + "': not a regular file");
    // A missing file is kept as missing.
    EXPECT_TRUE(open_snapshot(path("none.wad"), s, nullptr, why));
    EXPECT_FALSE(s.present);
}

// Without a level named, the viewer still knows the level it shows: the
// title, the screenshot's name and ] go by the marker's name.
TEST_F(viewer_additions_test, without_a_level_named_the_viewer_names_the_level_it_shows) {
    two_levels().write(path("main.wad"));
    choose(path("main.wad"), "");
    ASSERT_EQ(load(), 1) << error_log();
    viewer_start(wads);
    EXPECT_EQ(viewer_level(), "MAP01");
    ASSERT_EQ(frame_at(100, 90, 30), 1);
    viewer_screenshot();
    EXPECT_FALSE(read_file(path("qax-MAP01-0000.png")).empty());
    viewer_end();
}

// F1 shows the key table over the frame: every row's keys and few words,
// on a box, over the frame as rendered and nothing else; it is taken out
// once the frame is shown, so F12 writes the frame as rendered; F1 again,
// or Escape, hides it.
TEST_F(viewer_additions_test, f1_shows_the_key_table_over_the_frame_and_never_in_a_screenshot) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    set_display_size(320, 200);
    viewer_start(wads);
    messages_on = false;  // the load's words stay off the frame
    const uint8_t* rgb = display_palette();
    const uint8_t text = nearest_palette_colour(rgb, 255, 255, 255), box = nearest_palette_colour(rgb, 0, 0, 0);
    uint8_t ground = 0;
    while (ground == text || ground == box) ground++;
    const size_t size = (size_t)display_stride() * display_height();
    uint8_t* frame = frame_memory();
    std::memset(frame, ground, size);
    const std::vector<uint8_t> rendered(frame, frame + size);
    // The glyphs' pixels of every row's keys and few words.
    std::vector<uint8_t> scratch(512 * GLYPH_HEIGHT);
    size_t glyph_pixels = 0;
    for (int i = 0; i < key_table_rows; i++) {
        std::fill(scratch.begin(), scratch.end(), 0);
        const std::string line = std::string(key_table[i].keys) + key_table[i].brief;
        draw_text(scratch.data(), 512, GLYPH_HEIGHT, 512, 0, 0, line.c_str(), 1, 1);
        glyph_pixels += (size_t)std::count(scratch.begin(), scratch.end(), 1);
    }
    auto press = [](uint8_t key) {
        key_down[key] = 0x80;
        viewer_after_frame();
        key_down[key] = 0;
    };
    auto shown = [&] {
        viewer_after_render(frame);
        const std::vector<uint8_t> now(frame, frame + size);
        viewer_after_frame();
        EXPECT_EQ(std::vector<uint8_t>(frame, frame + size), rendered) << "the frame memory after the frame is shown";
        return now;
    };
    EXPECT_EQ(shown(), rendered);
    viewer_screenshot();
    press(KEY_F1);
    const std::vector<uint8_t> with = shown();
    EXPECT_EQ((size_t)std::count(with.begin(), with.end(), text), glyph_pixels);
    EXPECT_GT(std::count(with.begin(), with.end(), box), 320 * 100);
    EXPECT_EQ((size_t)std::count(with.begin(), with.end(), ground) + std::count(with.begin(), with.end(), text) +
                  std::count(with.begin(), with.end(), box),
              size);
    // F12 while it is shown.
    viewer_after_render(frame);
    press(KEY_F12);
    EXPECT_EQ(read_file(path("qax-MAP01-0001.png")), read_file(path("qax-MAP01-0000.png")));
    EXPECT_FALSE(read_file(path("qax-MAP01-0000.png")).empty());
    press(KEY_F1);
    EXPECT_EQ(shown(), rendered) << "F1 again";
    press(KEY_F1);
    EXPECT_EQ(shown(), with);
    EXPECT_TRUE(hide_key_help()) << "Escape";
    EXPECT_EQ(shown(), rendered) << "after Escape";
    EXPECT_FALSE(hide_key_help());
    viewer_end();
}

// The eye outside every sector: the frame says "outside the map" while it
// stands there (again when the words have gone, never over another
// message), and nothing once it is back inside.
TEST_F(viewer_additions_test, the_frame_says_when_the_eye_stands_outside_the_map) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    headless_clock = 0;
    viewer_start(wads);
    const uint32_t later = MESSAGE_MS + 1;
    struct {
        int x, y;
        bool outside;
    } places[] = {
        {128, 128, false}, {400, 128, true}, {128, 128, false}, {-100, 128, true},
        {128, -5, true},   {1, 255, false},  {128, 300, true},  {255, 1, false},
    };
    for (const auto& p : places) {
        headless_clock += later;
        view_x = p.x * 65536;
        view_y = p.y * 65536;
        viewer_after_frame();
        EXPECT_EQ(message_now(), p.outside ? "outside the map" : "") << p.x << "," << p.y;
    }
    // Still outside (the last place but one): said again once the words
    // have gone, but another message stays until its own end.
    view_x = 128 * 65536;
    view_y = 300 * 65536;
    viewer_after_frame();
    EXPECT_EQ(message_now(), "outside the map");
    headless_clock += later;
    show_message("wrote qax-MAP01-0000.png");
    viewer_after_frame();
    EXPECT_EQ(message_now(), "wrote qax-MAP01-0000.png");
    headless_clock += later;
    viewer_after_frame();
    EXPECT_EQ(message_now(), "outside the map");
    viewer_end();
}

TEST_F(viewer_additions_test, without_copies_of_the_level_it_is_kept_rather_than_risked) {
    two_levels().write(path("main.wad"));
    choose(path("main.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    const uint32_t segs_before = num_segs;
    std::string why;
    EXPECT_FALSE(swap_level(level("MAP02"), false, why));
    EXPECT_NE(why.find("no copy of the loaded level"), std::string::npos) << why;
    EXPECT_EQ(num_segs, segs_before);
    EXPECT_FALSE(level_lost);
    ASSERT_EQ(frame_at(100, 90, 30), 1);
}

// The browser's page: another set of files replaces the loaded one, and
// one that does not load changes nothing, the list included. Its files
// never change, so they are their own good copies.
TEST_F(viewer_additions_test, another_set_of_files_opens_on_its_first_level_and_a_bad_one_changes_nothing) {
    wad_files_never_change = true;
    two_levels().write(path("main.wad"));
    level_fixture other = room_fixture();
    other.marker = "E1M1";
    other.things[0].x = 32;
    other.playpal[21] = 255;
    other.playpal[22] = other.playpal[23] = 0;
    other.wad().write(path("other.wad"));
    const std::string text = "these are notes, not a WAD file";
    write_file(path("notes.wad"), bytes(text.begin(), text.end()));
    choose(path("main.wad"), "");
    ASSERT_EQ(load(), 1) << error_log();
    viewer_start(wads);
    std::string why;
    eye_height = 55;

    EXPECT_FALSE(viewer_open_files(path("notes.wad"), why));
    EXPECT_FALSE(why.empty());
    EXPECT_NE(last_error().find(why.substr(0, 20)), std::string::npos) << "error.log has the reason: " << why;
    EXPECT_EQ(viewer_wads().list, path("main.wad"));
    EXPECT_EQ(viewer_levels(), (std::vector<std::string>{"MAP01", "MAP02"}));
    EXPECT_EQ(eye_height, 55) << "the level and the view as they were";
    EXPECT_FALSE(level_lost);
    ASSERT_EQ(frame_at(100, 90, 30), 1);

    ASSERT_TRUE(viewer_open_files(path("other.wad"), why)) << why;
    EXPECT_EQ(viewer_levels(), std::vector<std::string>{"E1M1"});
    // The new set's palette is shown: its colour 7 is pure red.
    EXPECT_EQ(display_palette()[21], 255);
    EXPECT_EQ(display_palette()[22], 0);
    EXPECT_EQ(display_palette()[23], 0);
    EXPECT_EQ(view_x, 32 << 16) << "at the new level's start";
    EXPECT_EQ(viewer_wads().list, path("other.wad"));
    EXPECT_EQ(viewer_level(), "E1M1") << "the level as loaded, by its marker's name";
    ASSERT_EQ(frame_at(100, 90, 30), 1);

    // A failure now comes back to the new set, straight from its files.
    const fixed x_before = view_x;
    EXPECT_FALSE(viewer_open_files(path("missing.wad"), why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(viewer_levels(), std::vector<std::string>{"E1M1"});
    EXPECT_EQ(view_x, x_before);
    EXPECT_EQ(viewer_wads().list, path("other.wad"));
    viewer_end();
}

TEST_F(viewer_additions_test, a_thousand_reloads_hold_no_more_memory) {
    ASSERT_NO_FATAL_FAILURE(load_two_levels());
    std::string why;
    auto rss_kib = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0L;
    };
    ASSERT_TRUE(swap_level(level("MAP01"), true, why)) << why;
    const size_t held = heap_bytes_held();
    const long rss_before = rss_kib();
    for (int i = 0; i < 1000; i++) {
        ASSERT_TRUE(swap_level(level(i % 2 ? "MAP01" : "MAP02"), true, why)) << i << ": " << why;
        ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
        if (i % 2) {
            ASSERT_EQ(heap_bytes_held(), held) << "after " << i + 1 << " reloads";
        }
    }
    const long rss_after = rss_kib();
    std::cout << "1000 reloads: heap " << held << " bytes held before and after, resident " << rss_before << " KiB -> "
              << rss_after << " KiB\n";
    RecordProperty("rss_growth_kib", (int)(rss_after - rss_before));
}

// A zlib stream of head followed by unit repeated times, made a piece at
// a time so that a large one never stands whole in memory; at zlib's
// fastest level, as what counts is what the stream inflates to (hundreds
// of megabytes here), not how small it is.
bytes deflated(const bytes& head, const bytes& unit, uint64_t times) {
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    bytes out, chunk(1 << 16);
    auto pump = [&](const bytes& in, int flush) {
        z.next_in = const_cast<uint8_t*>(in.data());
        z.avail_in = (uInt)in.size();
        do {
            z.next_out = chunk.data();
            z.avail_out = (uInt)chunk.size();
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(head, Z_NO_FLUSH);
    bytes block;
    for (size_t i = 0; i < (1u << 20) / std::max<size_t>(unit.size(), 1); i++)
        block.insert(block.end(), unit.begin(), unit.end());
    const uint64_t per_block = unit.empty() ? 1 : block.size() / unit.size();
    for (uint64_t done = 0; done < times; done += per_block) {
        if (times - done < per_block) block.resize((size_t)((times - done) * unit.size()));
        pump(block, Z_NO_FLUSH);
    }
    pump({}, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The room's level alone, as a PWAD over the room's own file.
wad_builder room_pwad(const bytes& nodes = {}) {
    level_fixture f = room_fixture();
    wad_builder w;
    f.add_level(w);
    if (!nodes.empty())
        for (auto& l : w.lumps) {
            if (l.name == "NODES") l.data = nodes;
            if (l.name == "SEGS" || l.name == "SSECTORS") l.data.clear();
        }
    return w;
}

// What the viewer does in a child process: base.wad;pwad.wad loaded and
// kept, pwad.wad then written by write_next and loaded again. The child's
// peak resident memory in KiB, and its status: 0 when the reload loaded,
// 1 when it was refused (and the level kept), 2 when the first load failed.
std::pair<long, int> reload_in_child(const std::string& folder,
                                     const std::function<void(const std::string&)>& write_next) {
    room_fixture().wad().write(folder + "/base.wad");
    room_pwad().write(folder + "/pwad.wad");
    const pid_t child = fork();
    if (child == 0) {
        wad_choice wads;
        wads.list = folder + "/base.wad;" + folder + "/pwad.wad";
        wads = choice_with_level(wads, "MAP01");
        std::string why;
        if (headless_load(wads) != 1 || !keep_good_copies(wads, why)) _exit(2);
        write_next(folder + "/pwad.wad");
        const bool loaded = swap_level(wads, true, why);
        _exit(loaded ? 0 : level_lost ? 2 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 3};
}

// Memory for data the level never reads: an unused lump costs nothing, and
// a compressed node lump is inflated no further than its counts are borne
// out, so that a bomb is refused with little more memory than the level's.
TEST_F(viewer_additions_test, a_reload_takes_no_memory_for_what_the_level_does_not_read) {
    const std::string at = dir;
    const auto [level_kib, level_status] = reload_in_child(at, [](const std::string& p) { room_pwad().write(p); });
    ASSERT_EQ(level_status, 0);
    bytes many_subsectors;
    put32(many_subsectors, 4);
    put32(many_subsectors, 0);
    put32(many_subsectors, 8u << 20);
    bytes one;
    put32(one, 1);
    struct {
        const char* what;
        std::function<void(const std::string&)> write;
        int status;
    } cases[] = {
        {"an unused lump of 256 MB, a hole in a sparse file",
         [](const std::string& p) {
             bytes b = room_pwad().add("UNUSED", {1}).build();
             const uint32_t count = read_u32(&b[4]), dir = read_u32(&b[8]);
             const size_t entry = dir + 16 * (count - 1);
             const uint32_t offset = (uint32_t)b.size(), size = 256u << 20;
             for (int i = 0; i < 4; i++) b[entry + i] = (uint8_t)(offset >> (8 * i));
             for (int i = 0; i < 4; i++) b[entry + 4 + i] = (uint8_t)(size >> (8 * i));
             write_file(p, b);
             ASSERT_EQ(truncate(p.c_str(), (off_t)offset + size), 0);
         },
         0},
        {"a ZNOD counting 8M subsectors its data does not hold",
         [&](const std::string& p) {
             bytes z = {'Z', 'N', 'O', 'D'};
             const bytes body = deflated(many_subsectors, one, 8u << 20);
             z.insert(z.end(), body.begin(), body.end());
             room_pwad(z).write(p);
         },
         1},
        {"a ZNOD of 256 MB of zeros",
         [](const std::string& p) {
             bytes z = {'Z', 'N', 'O', 'D'};
             const bytes body = deflated({}, bytes(1, 0), 256u << 20);
             z.insert(z.end(), body.begin(), body.end());
             room_pwad(z).write(p);
         },
         // Its counts are all zero: nodes that fit nothing, so QAX builds
         // the room's own and the level loads.
         0},
    };
    for (const auto& c : cases) {
        const auto [kib, status] = reload_in_child(at, c.write);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_LT(kib - level_kib, 64 * 1024) << c.what << ": " << kib << " KiB at its peak, the level " << level_kib;
        std::cout << c.what << ": peak " << kib << " KiB, the level's " << level_kib << " KiB\n";
    }
}

TEST_F(viewer_additions_test, the_watch_waits_until_a_file_has_stayed_the_same) {
    write_file(path("w.wad"), bytes(100, 1));
    choose(path("w.wad"), "");
    watch_wad_files(wads);
    EXPECT_FALSE(wad_files_changed(0));
    write_file(path("w.wad"), bytes(50, 1));  // the first half
    EXPECT_FALSE(wad_files_changed(100));
    EXPECT_FALSE(wad_files_changed(400));
    write_file(path("w.wad"), bytes(120, 1));  // the rest
    EXPECT_FALSE(wad_files_changed(500));
    EXPECT_FALSE(wad_files_changed(900));
    EXPECT_TRUE(wad_files_changed(1000));
    EXPECT_FALSE(wad_files_changed(5000)) << "once per change";
    std::remove(path("w.wad").c_str());  // gone counts as a change
    EXPECT_FALSE(wad_files_changed(6000));
    EXPECT_TRUE(wad_files_changed(6600));
}

// Where the system says when a write is finished (inotify), a whole WAD
// closed after writing or renamed into place is loaded 50 ms after its
// last event; a file written in pieces is loaded once, when whole; one
// still open for writing waits the half second.
TEST_F(viewer_additions_test, a_finished_write_is_taken_at_once_and_a_half_written_file_never) {
    if (!start_file_watch({path("w.wad")})) GTEST_SKIP() << "no word of writes from this system";
    stop_file_watch();
    const bytes whole = room_fixture().wad().build();
    const bytes other = two_room_fixture().wad().build();
    struct step {
        uint32_t at_ms;  // after the write
        bool changed;
    };
    std::ofstream still_open;
    struct {
        const char* what;
        std::function<void(const std::string&)> write;
        std::vector<step> steps;
    } cases[] = {
        {"written and closed",
         [&](const std::string& p) { write_file(p, other); },
         {{0, false}, {49, false}, {50, true}}},
        {"renamed into place",
         [&](const std::string& p) {
             write_file(p + ".new", other);
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         {{0, false}, {49, false}, {50, true}}},
        {"still open for writing",
         [&](const std::string& p) {
             still_open.open(p, std::ios::binary | std::ios::trunc);
             still_open.write((const char*)other.data(), (std::streamsize)other.size());
             still_open.flush();
         },
         {{0, false}, {50, false}, {499, false}, {500, true}}},
        {"the first of two pieces",
         [&](const std::string& p) { write_file(p, bytes(other.begin(), other.begin() + (long)other.size() / 2)); },
         {{0, false}, {50, false}, {400, false}}},
    };
    for (const auto& c : cases) {
        write_file(path("w.wad"), whole);
        choose(path("w.wad"), "");
        watch_wad_files(wads);
        const uint32_t start = 10000;
        EXPECT_FALSE(wad_files_changed(start - 200)) << c.what;
        c.write(path("w.wad"));
        for (const step& st : c.steps)
            EXPECT_EQ(wad_files_changed(start + st.at_ms), st.changed) << c.what << " at " << st.at_ms;
        if (still_open.is_open()) still_open.close();
    }
    // The second piece, 400 ms after the first, makes it whole: one load.
    std::ofstream rest(path("w.wad"), std::ios::binary | std::ios::app);
    rest.write((const char*)other.data() + other.size() / 2, (std::streamsize)(other.size() - other.size() / 2));
    rest.close();
    EXPECT_FALSE(wad_files_changed(10440));
    EXPECT_FALSE(wad_files_changed(10489));
    EXPECT_TRUE(wad_files_changed(10490));
    EXPECT_FALSE(wad_files_changed(12000)) << "once";
    EXPECT_EQ(read_file_bytes(path("w.wad")), other);
}

// A reload reads again only the files that changed: one whose identity is
// as it was (an old base WAD) keeps its parts, and a changed one is read
// once.
TEST_F(viewer_additions_test, a_reload_reads_again_only_the_files_that_changed) {
    // The bytes this process has read, less what reading the count has read.
    uint64_t count_cost = 0;
    auto bytes_read = [&] {
        char text[4096];
        const int fd = open("/proc/self/io", O_RDONLY);
        const ssize_t n = fd < 0 ? 0 : read(fd, text, sizeof text - 1);
        if (fd >= 0) close(fd);
        text[n > 0 ? n : 0] = 0;
        const char* at = std::strstr(text, "rchar:");
        const uint64_t value = at ? std::strtoull(at + 6, nullptr, 10) - count_cost : 0;
        count_cost += n > 0 ? (uint64_t)n : 0;
        return value;
    };
    auto age = [&](const std::string& p) {
        const timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), an_hour_ago, 0), 0);
    };
    room_fixture().wad().write(path("base.wad"));
    age(path("base.wad"));
    room_pwad().write(path("pwad.wad"));
    choose(path("base.wad") + ";" + path("pwad.wad"), "MAP01");
    ASSERT_EQ(load(), 1) << error_log();
    std::string why;
    ASSERT_TRUE(keep_good_copies(wads, why)) << why;
    const uint64_t base_size = read_file(path("base.wad")).size(), pwad_size = read_file(path("pwad.wad")).size();
    const uint64_t kept = good_copies_bytes();

    uint64_t before = bytes_read();
    ASSERT_TRUE(swap_level(wads, true, why)) << why;
    const uint64_t unchanged = bytes_read() - before;
    EXPECT_LE(unchanged, pwad_size) << "only the new PWAD is read";
    EXPECT_EQ(good_copies_bytes(), kept);

    room_fixture().wad().write(path("base.wad"));  // the same bytes, written again
    before = bytes_read();
    ASSERT_TRUE(swap_level(wads, true, why)) << why;
    const uint64_t changed = bytes_read() - before;
    EXPECT_GE(changed, kept) << "every part the level needs";
    EXPECT_LE(changed, base_size + pwad_size) << "each part once";
    EXPECT_EQ(good_copies_bytes(), kept);
    ASSERT_EQ(frame_at(100, 90, 30), 1);
}

TEST_F(viewer_additions_test, screenshots_never_overwrite_and_keep_to_their_folder) {
    uint8_t pixels[16 * 8] = {};
    uint8_t palette[768] = {};
    write_file(path("qax-MAP01-0000.png"), bytes{'k', 'e', 'e', 'p'});
    std::string name, why;
    ASSERT_TRUE(write_screenshot("MAP01", pixels, 16, 8, 16, palette, name, why)) << why;
    EXPECT_EQ(name, "qax-MAP01-0001.png");
    EXPECT_EQ(read_file(path("qax-MAP01-0000.png")), "keep");
    ASSERT_TRUE(write_screenshot("../x/Y", pixels, 16, 8, 16, palette, name, why)) << why;
    EXPECT_EQ(name, "qax-___x_Y-0000.png");
    EXPECT_TRUE(std::filesystem::exists(path(name)));
    chmod(dir.c_str(), 0500);
    const bool root = geteuid() == 0;  // root writes anywhere
    if (!root) {
        EXPECT_FALSE(write_screenshot("MAP01", pixels, 16, 8, 16, palette, name, why));
        EXPECT_NE(why.find("cannot write 'qax-MAP01-0002.png'"), std::string::npos) << why;
    }
    chmod(dir.c_str(), 0700);
}

TEST_F(viewer_additions_test, the_printed_view_reads_back_as_the_same_view) {
    const struct {
        fixed x, y;
        angle_t angle;
    } cases[] = {{0, 0, 0},
                 {3200 << 16, 1904 << 16, 16384},
                 {-5 * 65536 + 1, 12345678, 1},
                 {INT32_MIN, 32767 << 16, 65535},
                 {123456789, -987654321, 40000}};
    for (const auto& c : cases) {
        view_x = c.x;
        view_y = c.y;
        view_angle = c.angle;
        std::string text = view_text();
        ASSERT_EQ(text.rfind("--view ", 0), 0u) << text;
        std::string arg = text.substr(7, text.find(' ', 7) - 7);
        view_place place;
        std::string error;
        ASSERT_TRUE(parse_view(arg, place, error)) << arg << ": " << error;
        EXPECT_EQ(place.x, c.x) << arg;
        EXPECT_EQ(place.y, c.y) << arg;
        EXPECT_EQ(place.angle, c.angle) << arg;
        EXPECT_EQ(text.substr(text.find(" --size ")), " --size 320x200") << text;
    }
}

// A view with its eye, horizon and fields of view changed, as P prints it
// and fed back to a fresh load, gives the same frame.
TEST_F(viewer_additions_test, a_printed_view_with_eye_horizon_and_fields_gives_the_same_frame) {
    level_fixture f = room_fixture();
    load_fixture(f);
    target.assign(320 * 200, 0);
    ASSERT_EQ(size_frame(320, 200), 1);
    headless_place(100 << 16, 90 << 16, 5000);
    eye_height = 57;
    fov_x = 72;
    fov_y = 38;
    setup_projection();
    horizon_row = 61;
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    const std::vector<uint8_t> printed = target;
    const std::string text = view_text();
    EXPECT_EQ(text, "--view 100,90,27.4658203125,57,61,72,38 --size 320x200");

    headless_reset();
    load_fixture(f);
    view_place place;
    std::string why;
    ASSERT_TRUE(parse_view(text.substr(7, text.find(' ', 7) - 7), place, why)) << why;
    ASSERT_EQ(size_frame(320, 200), 1);
    place_view(place);
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    EXPECT_EQ(target, printed);
    // Without the frame sized first, the first frame puts the horizon back
    // in the middle, so a different picture comes out.
    headless_reset();
    load_fixture(f);
    place_view(place);
    ASSERT_EQ(headless_frame(target.data(), 320, 200), 1);
    EXPECT_NE(target, printed);
}

// --view and --size take plain decimal numbers only, in every C++ library.
TEST(cli_values, views_and_sizes_are_read_strictly) {
    const struct {
        const char* text;
        bool ok;
        double x, y, deg;
    } views[] = {
        {"3200,1904,90", true, 3200, 1904, 90},
        {"-1.5,2.25,-90", true, -1.5, 2.25, 270},
        {"1e2,2E1,720", true, 100, 20, 0},
        {"0.000000000000000000000000000000000000000000000000000000000000000001,0,0", true, 0, 0, 0},
        {" 1,2,3", false, 0, 0, 0},
        {"+1,2,3", false, 0, 0, 0},
        {"1, 2,3", false, 0, 0, 0},
        {"0x10,2,3", false, 0, 0, 0},
        {"inf,2,3", false, 0, 0, 0},
        {"1,2,nan", false, 0, 0, 0},
        {"1,2", false, 0, 0, 0},
        {"1,2,3,", false, 0, 0, 0},
        {"1,,3", false, 0, 0, 0},
        {"1,2,3x", false, 0, 0, 0},
        {"32768,0,0", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& v : views) {
        view_place place{};
        std::string error;
        EXPECT_EQ(parse_view(v.text, place, error), v.ok) << v.text << ": " << error;
        if (!v.ok) continue;
        EXPECT_EQ(place.x, (fixed)(int64_t)(v.x * 65536)) << v.text;
        EXPECT_EQ(place.y, (fixed)(int64_t)(v.y * 65536)) << v.text;
        EXPECT_EQ(place.angle, (angle_t)(int64_t)(v.deg * 65536 / 360)) << v.text;
        EXPECT_FALSE(place.has_eye || place.has_horizon || place.has_fields) << v.text;
    }
}

// The eye, the horizon and the fields of view, given from the end, each
// whole and in its range.
TEST(cli_values, a_view_takes_the_eye_horizon_and_fields_from_the_end) {
    const struct {
        const char* text;
        bool ok;
        int n;  // fields beyond X,Y,DEG
        int32_t eye, horizon, fov_x, fov_y;
    } longer[] = {
        {"1,2,3,55", true, 1, 55, 0, 0, 0},
        {"1,2,3,-20,80", true, 2, -20, 80, 0, 0},
        {"1,2,3,40,100,60,45", true, 4, 40, 100, 60, 45},
        {"1,2,3,40,0,1,170", true, 4, 40, 0, 1, 170},
        {"1,2,3,40,100,60", false, 3, 0, 0, 0, 0},  // both fields or neither
        {"1,2,3,40,100,60,45,1", false, 5, 0, 0, 0, 0},
        {"1,2,3,40.5", false, 1, 0, 0, 0, 0},   // whole map units
        {"1,2,3,40,-1", false, 2, 0, 0, 0, 0},  // a row of the frame
        {"1,2,3,40,2160", false, 2, 0, 0, 0, 0},
        {"1,2,3,40,100,0,45", false, 4, 0, 0, 0, 0},  // 1 to 170 degrees
        {"1,2,3,40,100,60,171", false, 4, 0, 0, 0, 0},
        {"1,2,3,40,100,nan,45", false, 4, 0, 0, 0, 0},
    };
    for (const auto& v : longer) {
        view_place place{};
        std::string error;
        EXPECT_EQ(parse_view(v.text, place, error), v.ok) << v.text << ": " << error;
        if (!v.ok) continue;
        EXPECT_EQ(place.has_eye, v.n >= 1) << v.text;
        EXPECT_EQ(place.has_horizon, v.n >= 2) << v.text;
        EXPECT_EQ(place.has_fields, v.n >= 4) << v.text;
        EXPECT_EQ(place.eye_height, v.eye) << v.text;
        EXPECT_EQ(place.horizon_row, v.horizon) << v.text;
        EXPECT_EQ(place.fov_x, v.fov_x) << v.text;
        EXPECT_EQ(place.fov_y, v.fov_y) << v.text;
    }
    view_place low{};
    std::string why;
    ASSERT_TRUE(parse_view("1,2,3,40,199", low, why));
    EXPECT_TRUE(view_fits_frame(low, 200, why));
    EXPECT_FALSE(view_fits_frame(low, 199, why));
    EXPECT_EQ(why, "HORIZON must be a row of the frame, 0 to 198, not 199");
}

TEST(cli_values, sizes_are_read_strictly) {
    const struct {
        const char* text;
        bool ok;
    } sizes[] = {{"320x200", true}, {"800x600", true}, {"16x8", true},      {"15x8", false},      {"801x600", false},
                 {"320x", false},   {"x200", false},   {"+320x200", false}, {"320x200x1", false}, {"3.5x200", false}};
    for (const auto& c : sizes) {
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(parse_size(c.text, 16, 8, 800, 600, w, h, error), c.ok) << c.text;
    }
}

TEST_F(viewer_additions_test, holes_are_painted_and_the_counter_can_be_hidden) {
    level_fixture f = room_fixture();
    f.sidedefs[2] = side("-", "-", "-", 0);  // the east wall has no texture
    load_fixture(f);
    keep_list_heads = true;
    ASSERT_EQ(frame_at(128, 128, 0), 1);
    std::vector<uint8_t> mask;
    const uint64_t holes = frame_holes(&mask);
    ASSERT_GT(holes, 0u);
    std::vector<uint8_t> painted = target;
    EXPECT_EQ(paint_holes(painted.data(), 320, 7), holes);
    for (size_t i = 0; i < painted.size(); i++) ASSERT_EQ(painted[i], mask[i] ? 7 : target[i]) << i;

    // The counter: drawn by default, left out without show_fps.
    fps_tenths = 888;
    fps_clock = frame_clock = tick_clock = 0;
    ASSERT_EQ(frame_at(128, 128, 90), 1);
    std::vector<uint8_t> with = target;
    show_fps = false;
    fps_tenths = 888;
    ASSERT_EQ(frame_at(128, 128, 90), 1);
    int differ = 0;
    for (size_t i = 0; i < target.size(); i++) {
        const bool corner = i % 320 >= 300 && i / 320 < 6;
        if (!corner) {
            ASSERT_EQ(target[i], with[i]) << i;
        }
        differ += target[i] != with[i];
    }
    EXPECT_GT(differ, 0);
    EXPECT_EQ(target[316 + 320], render_target.buffer[316 + 320]);
}

}  // namespace

namespace {

// The frame's font: the glyph's own pixels and no others, scaled, cut at
// the frame's edges.
TEST(frame_text, glyphs_are_their_own_pixels_scaled_and_cut_at_the_edges) {
    std::vector<uint8_t> frame(16 * 12, 0);
    draw_text(frame.data(), 16, 12, 16, 1, 1, "A", 7, 1);
    // .#. / #.# / ### / #.# / #.#
    const char* const a[5] = {".#.", "#.#", "###", "#.#", "#.#"};
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            const bool in = x >= 1 && x < 4 && y >= 1 && y < 6 && a[y - 1][x - 1] == '#';
            EXPECT_EQ(frame[y * 16 + x], in ? 7 : 0) << x << "," << y;
        }
    std::fill(frame.begin(), frame.end(), 0);
    draw_text(frame.data(), 16, 12, 16, 0, 0, "a", 9, 2);  // small letters as capitals, twice the size
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 9), 10 * 4);
    EXPECT_EQ(frame[0 * 16 + 2], 9);
    EXPECT_EQ(frame[0 * 16 + 0], 0);
    // Past the right and bottom edges, and left of the frame: nothing outside is written.
    std::vector<uint8_t> big(20 * 20, 0);
    draw_text(big.data() + 2 * 20 + 2, 8, 8, 20, 6, 5, "WW", 5, 1);
    draw_text(big.data() + 2 * 20 + 2, 8, 8, 20, -2, -2, "8", 5, 1);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (x < 2 || x >= 10 || y < 2 || y >= 10) {
                EXPECT_EQ(big[y * 20 + x], 0) << x << "," << y;
            }
    EXPECT_EQ(text_width("AB", 1), 7);
    EXPECT_EQ(text_width("AB", 2), 14);
    EXPECT_EQ(text_width("", 3), 0);
    // A character outside the font is drawn as '?'.
    std::vector<uint8_t> q(8 * 8, 0), other(8 * 8, 0);
    draw_text(q.data(), 8, 8, 8, 0, 0, "?", 1, 1);
    draw_text(other.data(), 8, 8, 8, 0, 0, "\x80", 1, 1);
    EXPECT_EQ(q, other);
}

// Wrapped text keeps every character but the blanks it breaks at: at a
// blank where one falls within the line, else where the line ends.
TEST(frame_text, wrapped_text_breaks_at_blanks_and_leaves_nothing_out) {
    struct {
        std::string text;
        int columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"level MAP01 in 'my.wad' has no SECTORS", 16, {"level MAP01 in", "'my.wad' has no", "SECTORS"}},
        {"/a/very/long/path/with/no/blanks.wad", 10, {"/a/very/lo", "ng/path/wi", "th/no/blan", "ks.wad"}},
        {"two\nlines", 20, {"two", "lines"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"", 5, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.columns), c.lines) << c.text;
    EXPECT_TRUE(wrap_text("anything", 0).empty());
}

// The waiting frame holds the reason whole, also a long one on a small
// frame: every row of glyphs is inside the frame, and no glyph row is cut.
TEST(waiting_screen, the_reason_is_drawn_whole_within_the_frame) {
    const std::string reason =
        "level MAP01 in '/home/someone/maps/a rather long folder name/mylevel.wad' has no "
        "SECTORS";
    for (const auto& size : {std::pair{320, 200}, std::pair{160, 100}, std::pair{800, 600}}) {
        const int w = size.first, h = size.second;
        std::vector<uint8_t> frame((size_t)w * h, 77);
        draw_waiting_screen(frame.data(), w, h, w, reason);
        // Black and white only, and white on the first text row.
        int white = 0;
        for (uint8_t p : frame) {
            EXPECT_TRUE(p == 0 || p == 255) << w << "x" << h;
            white += p == 255;
        }
        EXPECT_GT(white, 0);
        // No white in the last column or row: no line ran off the frame.
        for (int y = 0; y < h; y++) EXPECT_EQ(frame[(size_t)y * w + w - 1], 0) << w << "x" << h << " row " << y;
        for (int x = 0; x < w; x++) EXPECT_EQ(frame[(size_t)(h - 1) * w + x], 0) << w << "x" << h;
        // Every line of the wrapped reason and of the word on the wait is
        // drawn: as many bands of rows with text as there are lines.
        const int scale = h >= 400 ? h / 200 : 1, columns = (w - 4 * scale) / (GLYPH_ADVANCE * scale);
        const size_t lines = wrap_text("The level did not load: " + reason, columns).size() +
                             wrap_text("Saving a file of the list loads it again. Escape ends.", columns).size();
        size_t bands = 0;
        bool in_band = false;
        for (int y = 0; y < h; y++) {
            const bool text = std::count(frame.begin() + (size_t)y * w, frame.begin() + (size_t)(y + 1) * w, 255) > 0;
            bands += text && !in_band;
            in_band = text;
        }
        EXPECT_EQ(bands, lines) << w << "x" << h;
    }
}

// A message is drawn at the bottom left for a few seconds, and taken out
// of the frame again after it is shown; off, or too old, it draws nothing.
TEST(viewer_messages, a_message_shows_for_a_while_and_leaves_the_frame_as_it_was) {
    messages_reset();
    headless_clock = 1000;
    std::vector<uint8_t> frame(320 * 200, 42);
    const std::vector<uint8_t> clean = frame;
    show_message("reloaded E1M1");
    draw_message(frame.data(), 320, 200, 320, 4, 0);
    size_t changed = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (frame[y * 320 + x] != 42) {
                changed++;
                EXPECT_TRUE(x < 1 + text_width("reloaded E1M1", 1) + 2 && y >= 200 - 8) << x << "," << y;
            }
    EXPECT_GT(changed, 13u * 5);
    EXPECT_GT(std::count(frame.begin(), frame.end(), 4), 13 * 3) << "the text";
    erase_message(frame.data(), 320);
    EXPECT_EQ(frame, clean);
    // Off: nothing; on again: it shows while it is due.
    messages_on = false;
    draw_message(frame.data(), 320, 200, 320, 4, 0);
    EXPECT_EQ(frame, clean);
    messages_on = true;
    headless_clock = 1000 + MESSAGE_MS - 1;
    draw_message(frame.data(), 320, 200, 320, 4, 0);
    EXPECT_NE(frame, clean);
    erase_message(frame.data(), 320);
    headless_clock = 1000 + MESSAGE_MS;
    draw_message(frame.data(), 320, 200, 320, 4, 0);
    EXPECT_EQ(frame, clean) << "gone after " << MESSAGE_MS << " ms";
    // A long message is cut to the frame; at 800x600 the font is three times as large.
    show_message(std::string(300, 'W'));
    std::vector<uint8_t> small(40 * 20, 42);
    draw_message(small.data(), 40, 20, 40, 4, 0);
    EXPECT_EQ(small[19 * 40 + 39], 42) << "the box stays inside the frame";
    erase_message(small.data(), 40);
    EXPECT_EQ(small, std::vector<uint8_t>(40 * 20, 42));
    std::vector<uint8_t> large(800 * 600, 42);
    show_message("E1M2");
    draw_message(large.data(), 800, 600, 800, 4, 0);
    EXPECT_EQ(std::count(large.begin(), large.end(), 4), 38 * 9) << "the 38 pixels of E, 1, M and 2, each 3 by 3";
    erase_message(large.data(), 800);
    messages_reset();
    headless_clock = 0;
}

}  // namespace

namespace {

class map_view_test : public frame_test {};

// From above: the walls, the step and the open line each in their colour,
// a missing texture marked, the things and the eye where they stand.
TEST_F(map_view_test, lines_things_and_the_eye_are_drawn_where_they_are_in_their_colours) {
    level_fixture f = two_room_fixture();  // the opening at x = 256 is a floor and ceiling step
    f.sidedefs.push_back(side("-", "-", "-", 1));
    f.linedefs[5].right_side = 7;  // the east wall, at x = 512, without a texture
    f.things = {{128, 128, 0, 1, 7}, {384, 64, 0, 1, 7}};
    load_fixture(f);
    const map_colours c{1, 2, 3, 4, 5, 6, 7, 8};
    // A pixel per 4 map units, the frame's centre (65, 32) on (256, 128): x =
    // 65 + (mx - 256) / 4, y = 32 - (my - 128) / 4.
    std::vector<uint8_t> frame(130 * 64, 0);
    headless_place(128 << 16, 128 << 16, 0);
    draw_map(frame.data(), 130, 64, 130, {256, 128, 0.25}, c, true);
    auto at = [&](double mx, double my) {
        return frame[(size_t)std::lround(32 - (my - 128) / 4) * 130 + (size_t)std::lround(65 + (mx - 256) / 4)];
    };
    EXPECT_EQ(at(0, 200), 2) << "the west wall";
    EXPECT_EQ(at(100, 256), 2) << "the north wall";
    EXPECT_EQ(at(256, 200), 3) << "the step into the right room";
    EXPECT_EQ(at(512, 200), 6) << "the east wall has no texture";
    EXPECT_EQ(at(384, 64), 7) << "a thing";
    EXPECT_EQ(at(128, 128), 8) << "the eye";
    EXPECT_EQ(at(120, 128), 8) << "the eye's mark";
    // Its field of view: two edges of 64 map units (16 pixels) east of it,
    // 30 degrees either side.
    EXPECT_EQ(at(128 + 55.4, 128 + 32), 8);
    EXPECT_EQ(at(128 + 55.4, 128 - 32), 8);
    EXPECT_GE(std::count(frame.begin(), frame.end(), 8), 9 + 2 * 14);
    EXPECT_EQ(at(100, 64), 1) << "open floor";
    EXPECT_TRUE(line_misses_texture(5));
    EXPECT_FALSE(line_misses_texture(3));
    // A step without its lower texture, seen from the lower floor, is marked.
    headless_reset();
    f.sidedefs[3] = side("WALL", "-", "-", 0);
    load_fixture(f);
    EXPECT_TRUE(line_misses_texture(3));
    // The whole level fits the frame.
    const map_window whole = whole_level_window(130, 64);
    EXPECT_DOUBLE_EQ(whole.centre_x, 256);
    EXPECT_DOUBLE_EQ(whole.centre_y, 128);
    EXPECT_LE(whole.scale * 512, 130);
    EXPECT_LE(whole.scale * 256, 64);
}

// K writes the whole path anew through a temporary file: a write that
// fails (the file size limit stands for a full disk) leaves the path as it
// was, or no path at all, and nothing else in the folder.
TEST_F(viewer_additions_test, a_key_that_cannot_be_written_leaves_the_path_as_it_was) {
    load_fixture(room_fixture());
    const std::string name = path_file_name("MAP01");
    struct {
        const char* what;
        int keys_before;  // 0: no path yet
        long room;        // bytes the path may grow by; -1: no limit
        int keys_after;   // 0: no path after
    } cases[] = {
        {"a first key on a full disk", 0, 0, 0},
        {"a third key on a full disk", 2, 10, 2},
        {"a third key", 2, -1, 3},
    };
    for (const auto& c : cases) {
        std::remove(name.c_str());
        for (int k = 0; k < c.keys_before; k++) {
            view_x = (64 + 32 * k) << 16;
            add_path_key("MAP01", 320, 200);
        }
        const std::string before = read_file(path(name));
        struct rlimit was {};
        getrlimit(RLIMIT_FSIZE, &was);
        void (*xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
        if (c.room >= 0) {
            struct rlimit limit = was;
            limit.rlim_cur = (rlim_t)(before.size() + (size_t)c.room);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        view_x = 200 << 16;
        add_path_key("MAP01", 320, 200);
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, xfsz);
        flight_path p;
        std::string error;
        if (c.keys_after == 0) {
            EXPECT_NE(access(name.c_str(), F_OK), 0) << c.what;
        } else {
            ASSERT_TRUE(read_flight_path(name, p, error)) << c.what << ": " << error;
            EXPECT_EQ(p.keys.size(), (size_t)c.keys_after) << c.what;
            if (c.keys_after == c.keys_before) {
                EXPECT_EQ(read_file(path(name)), before) << c.what;
            }
        }
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != name && e.path().filename() != "main.wad" && e.path().filename() != "error.log")
                files++;
        EXPECT_EQ(files, 0u) << c.what << ": a temporary file is left";
    }
}

// G on a path that is not a regular file (a FIFO, a folder) is refused at
// once: the viewer never waits for it.
TEST_F(viewer_additions_test, g_on_a_path_that_is_no_file_is_refused_at_once) {
    load_fixture(room_fixture());
    const std::string name = path_file_name("MAP01");
    for (const char* kind : {"fifo", "folder"}) {
        std::remove(name.c_str());
        rmdir(name.c_str());
        ASSERT_EQ(std::string(kind) == "fifo" ? mkfifo(name.c_str(), 0644) : mkdir(name.c_str(), 0755), 0) << kind;
        start_flight("MAP01");
        EXPECT_FALSE(flying()) << kind;
        add_path_key("MAP01", 320, 200);
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0) << kind;
        EXPECT_FALSE(S_ISREG(st.st_mode)) << kind << ": K left the FIFO or folder in place";
    }
    rmdir(name.c_str());
}

}  // namespace
