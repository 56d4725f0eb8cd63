// Golden frames: a table of frames on real levels, each known by a 64-bit
// hash of its indexed pixels and its hole count, so that any change to what
// the renderer paints shows up as a changed entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A WAD file as the table knows it: its size and a hash of its directory.
// Entries of a WAD whose file differs are skipped, not failed.
struct golden_wad {
    std::string name;  // e.g. "freedoom1", the file name without ".wad"
    uint64_t size = 0;
    uint64_t directory_hash = 0;
};

// One frame: the frame qax-render writes last for
//   --wad DIR/WAD.wad --level LEVEL [--view VIEW] --size WxH
//   --frames 1, or --frames 2 --frame-ms CLOCK when CLOCK is not 0.
struct golden_entry {
    std::string wad, level;
    std::string view;  // "start" or X,Y,DEG
    int width = 320, height = 200;
    uint32_t clock_ms = 0;
    bool known = false;  // false until blessed: the table line ends in "-"
    uint64_t hash = 0;
    uint64_t holes = 0;
};

struct golden_table {
    std::vector<golden_wad> wads;
    std::vector<golden_entry> entries;
};

// false with the reason (file and line) when the table cannot be read.
bool read_golden_table(const std::string& path, golden_table& table, std::string& error);
bool write_golden_table(const std::string& path, const golden_table& table, std::string& error);

// Size and directory hash of a WAD file; false when it cannot be read.
bool identify_wad(const std::string& path, golden_wad& wad);

// The entry's key, for messages and file names: WAD-LEVEL-VIEW-WxH-CLOCK.
std::string golden_key(const golden_entry& e);
// The qax-render command line that writes the same frame as frame N.
std::string golden_command(const golden_entry& e, const std::string& doom_dir);

uint64_t frame_hash(const uint8_t* pixels, size_t n);
// The same hash of a frame whose rows are stride bytes apart.
uint64_t frame_hash(const uint8_t* pixels, int width, int height, int stride);

// Loads the entry's level from doom_dir (in the current directory's
// error.log, as the viewer does), renders the frame into frame (width by
// height, stride width) and sets hash and holes; forgets the level again.
// false with the reason when the level does not load or a frame fails.
bool render_golden(const golden_entry& e, const std::string& doom_dir, std::vector<uint8_t>& frame, uint64_t& hash,
                   uint64_t& holes, std::string& error);

// The level's palette as the last render_golden left it (8-bit RGB).
const uint8_t* golden_palette();

// A picture of where two frames differ, indexed through diff_palette: the
// expected frame dimmed to grey where they agree, bright red where not.
std::vector<uint8_t> difference_picture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected,
                                        const uint8_t* palette, uint8_t diff_palette[768]);

// Frames already seen, kept in out_dir/frames by hash, so that a mismatch
// can show the frame the table expects.
void keep_golden_frame(const std::string& out_dir, const golden_entry& e, uint64_t hash,
                       const std::vector<uint8_t>& frame);
bool find_golden_frame(const std::string& out_dir, const golden_entry& e, uint64_t hash, std::vector<uint8_t>& frame);

// For an entry whose frame differs: writes KEY-got.png and, when the
// expected frame is known, KEY-expected.png and KEY-diff.png into out_dir;
// returns the names written, or the reason none could be.
std::vector<std::string> write_mismatch_pictures(const std::string& out_dir, const golden_entry& e,
                                                 const std::vector<uint8_t>& got, std::string& error);
// Removes the pictures of an earlier run's mismatches from out_dir.
void clear_mismatch_pictures(const std::string& out_dir);
