// The golden frames of the real levels, and the pictures a mismatch leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/test_env.h"
#include "tools/golden.h"

namespace {

// Every frame of the golden table, rendered by this build. A frame that
// differs is written into the build folder with the expected one (when this
// build folder has seen it) and a picture of the difference.
class golden_frames_test : public level_test {};

// Works in two passes: first it finds which WADs here match the table's records, then it renders
// the entries of those WADs and compares each with its hash and hole count. Mismatches are
// non-fatal, so one run reports them all.
TEST_F(golden_frames_test, every_frame_of_the_table_is_painted_as_blessed) {
    golden_table table;
    std::string error;
    ASSERT_TRUE(read_golden_table(QAX_GOLDEN_TABLE, table, error)) << error;
    // An empty table would leave the loop below with nothing to compare.
    ASSERT_FALSE(table.entries.empty());

    // Holds only the WADs that matched. Looking up any other name with [] inserts false, so its
    // entries are skipped.
    std::map<std::string, bool> usable;
    for (const golden_wad& w : table.wads) {
        golden_wad here{w.name};
        const std::string file = std::string(QAX_DOOM_DIR) + "/" + w.name + ".wad";
        // A WAD that is absent or differs gives a note and not a failure, because its frames could
        // not be expected to match.
        if (!identify_wad(file, here)) {
            std::cout << "note: " << file << " cannot be read: its golden frames are skipped\n";
        } else if (here.size != w.size || here.directory_hash != w.directory_hash) {
            std::cout << "note: " << file << " is not the file the golden table was made from (size " << here.size
                      << ", the table's " << w.size << "): its golden frames are skipped\n";
        } else {
            usable[w.name] = true;
        }
    }

    // Has to come before the loop, which writes this run's pictures into the same folder.
    clear_mismatch_pictures(QAX_GOLDEN_OUT);
    unsigned checked = 0, skipped = 0;
    std::vector<uint8_t> frame;
    for (const golden_entry& e : table.entries) {
        if (!usable[e.wad]) {
            skipped++;
            continue;
        }
        const std::string key = golden_key(e);
        uint64_t hash = 0, holes = 0;
        // A frame that fails to render is a failure but counts neither as checked nor as skipped.
        if (!render_golden(e, QAX_DOOM_DIR, frame, hash, holes, error)) {
            ADD_FAILURE() << key << ": " << error << "\n" << error_log();
            continue;
        }
        checked++;
        // Hash and hole count must both match, and an entry not yet blessed goes on to the failure
        // below whatever its hash is.
        if (e.known && hash == e.hash && holes == e.holes) {
            // Kept under its hash, so that a later mismatch can show the expected picture beside
            // the new one.
            keep_golden_frame(QAX_GOLDEN_OUT, e, hash, frame);
            continue;
        }
        std::string why, pictures;
        for (const std::string& name : write_mismatch_pictures(QAX_GOLDEN_OUT, e, frame, why))
            pictures += "\n  " + name;
        if (!why.empty()) pictures += "\n  " + why;
        if (!e.known)
            ADD_FAILURE() << key << " is not blessed yet (run scripts/bless-frames.sh):" << pictures;
        else
            ADD_FAILURE() << key << " differs: hash " << std::hex << hash << " (expected " << e.hash << "), "
                          << std::dec << holes << " holes (expected " << e.holes << ")\n  the frame of "
                          << golden_command(e, QAX_DOOM_DIR) << pictures
                          << "\n  if the change is meant, run scripts/bless-frames.sh and say why in its commit";
    }
    std::cout << checked << " golden frames checked, " << skipped << " skipped\n";
    // With nothing compared the test reports itself skipped, so that it does not look like a pass.
    if (checked == 0) GTEST_SKIP() << "no WAD of the golden table is on this machine as the table knows it";
}

// The machinery on a fixture: a frame that differs from the one blessed is
// shown as it is, as expected, and where the two differ.
TEST_F(golden_frames_test, a_mismatch_writes_the_frame_the_expected_frame_and_their_difference) {
    room_fixture().wad().write(path("room.wad"));
    golden_entry e{"room", "MAP01", "start", 64, 40, 0};
    std::vector<uint8_t> frame;
    uint64_t hash = 0, holes = 0;
    std::string error;
    ASSERT_TRUE(render_golden(e, dir, frame, hash, holes, error)) << error << error_log();
    EXPECT_EQ(hash, frame_hash(frame.data(), frame.size()));
    // Rendering again gives the same frame: nothing of the first run stays.
    std::vector<uint8_t> again;
    uint64_t hash2 = 0, holes2 = 0;
    ASSERT_TRUE(render_golden(e, dir, again, hash2, holes2, error)) << error;
    EXPECT_EQ(hash2, hash);
    EXPECT_EQ(holes2, holes);

    const std::string out = path("out");
    // Must precede write_mismatch_pictures, which finds the expected frame among those kept here.
    keep_golden_frame(out, e, hash, frame);
    std::vector<uint8_t> changed = frame;
    // The frame holds one byte per pixel in rows of 64, so index 5 is row 0, column 5, and 64 * 20
    // + 7 = 1287 is row 20, column 7. Flipping the lowest bit guarantees another value.
    changed[5] ^= 1;
    changed[64 * 20 + 7] ^= 1;
    // Turns the entry into a blessed one whose expected hash is that of the unchanged frame.
    e.known = true;
    e.hash = hash;
    std::vector<std::string> names = write_mismatch_pictures(out, e, changed, error);
    // Fatal, because names[2] is read below.
    ASSERT_EQ(names.size(), 3u) << error;
    for (const std::string& n : names) EXPECT_TRUE(std::filesystem::exists(n)) << n;
    EXPECT_NE(names[2].find("room-MAP01-start-64x40-0-diff.png"), std::string::npos) << names[2];

    uint8_t diff_palette[768];
    // The picture holds palette indexes, so a pixel's colour is three bytes at 3 * index in
    // diff_palette.
    std::vector<uint8_t> diff = difference_picture(changed, frame, golden_palette(), diff_palette);
    std::vector<size_t> red;
    for (size_t i = 0; i < diff.size(); i++)
        if (diff_palette[3 * diff[i]] == 255 && diff_palette[3 * diff[i] + 1] == 0) red.push_back(i);
    // Comparing the whole list also proves that no unchanged pixel is marked red.
    EXPECT_EQ(red, (std::vector<size_t>{5, 64 * 20 + 7}));

    // Without the expected frame at hand only the frame itself is written.
    e.hash ^= 1;
    // The frame was kept under the old hash, so after the flipped bit none matches the entry.
    names = write_mismatch_pictures(out, e, changed, error);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(golden_frames_test, bad_tables_are_refused_with_their_line) {
    struct bad {
        const char* text;
        const char* reason;
    };
    // Each reason begins with the line number expected in the message. The second case puts its
    // fault after a comment line, which must still be counted, hence 2.
    const bad cases[] = {
        {"wad freedoom1 12 xyz\n", ":1: bad wad record"},
        {"# fine\nframe freedoom1 E1M1 start 320x200 0\n", ":2: expected"},
        {"frame freedoom1 E1M1 start 3841x200 0 -\n", ":1: bad frame record"},
        {"frame freedoom1 E1M1 1,2 320x200 0 -\n", ":1: bad frame record"},
        {"frame freedoom1 E1M1 start 320x200 -5 -\n", ":1: bad frame record"},
        {"frame freedoom1 E1M1 start 320x200 0 0123 4\n", ":1: bad hash"},
        {"frame freedoom1 E1M1 start 320x200 0 x\n", ":1: a frame not blessed"},
        {"frames freedoom1\n", ":1: expected"},
    };
    for (const bad& c : cases) {
        // The length comes from strlen, so the terminating zero stays out of the file.
        write_file(path("t.txt"), bytes(c.text, c.text + std::strlen(c.text)));
        golden_table t;
        std::string error;
        EXPECT_FALSE(read_golden_table(path("t.txt"), t, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
    // What is written reads back the same.
    golden_table t;
    t.wads.push_back({"freedm", 123, 0xabcdef0123456789ull});
    // Chosen to strain the format: a negative coordinate, an odd frame size and a hash with a
    // leading zero digit.
    t.entries.push_back({"freedm", "MAP02", "-5,6,90", 331, 197, 7000, true, 0x0123456789abcdefull, 17});
    // Leaves out the last three fields, so it is written as not blessed and must come back with
    // known false.
    t.entries.push_back({"freedm", "MAP03", "start", 320, 200, 0});
    std::string error;
    ASSERT_TRUE(write_golden_table(path("t.txt"), t, error)) << error;
    golden_table back;
    ASSERT_TRUE(read_golden_table(path("t.txt"), back, error)) << error;
    ASSERT_EQ(back.wads.size(), 1u);
    EXPECT_EQ(back.wads[0].directory_hash, 0xabcdef0123456789ull);
    ASSERT_EQ(back.entries.size(), 2u);
    // In the key the place's commas become underscores and its minus sign stays, so a double dash
    // follows MAP02: the separator, then the sign of -5.
    EXPECT_EQ(golden_key(back.entries[0]), "freedm-MAP02--5_6_90-331x197-7000");
    EXPECT_EQ(back.entries[0].hash, 0x0123456789abcdefull);
    EXPECT_EQ(back.entries[0].holes, 17u);
    EXPECT_FALSE(back.entries[1].known);
}

}  // namespace
