// Walks: a viewer's run kept as a text file, a line a frame, so that it can
// be played again to the byte, diffed and edited by hand.
//
//   qax walk 1
//   wad PATH SIZE DIRECTORY-HASH          each file of the set, in list order
//   level NAME
//   size WxH
//   view X,Y,DEG,EYE,HORIZON,FOVX,FOVY    as --view takes it
//   ticks T                               the movement's clock
//   level-time MS FROZEN-MS goes-on|stopped   the level's own time
//   counter on|off TENTHS FRAMES CLOCK FRAMES-THEN
//   things SKILL single|multiplayer       the things shown, when not the default
//   sector I FLOOR CEILING LIGHT          what the frames before changed
//   side I XOFFSET YOFFSET [XFRACTION YFRACTION]   fractions: 1/65536ths scrolled, when not 0
//   flat I FLOOR-X FLOOR-Y CEILING-X CEILING-Y     how far its flats scrolled, in 1/65536ths
//   borrowed I FLAGS
//   mover K DIRECTION [CARRY]              CARRY: quarters of a unit, when not 0
//   frames
//   CLOCK KEYS DX,DY [EVENT ...]          one line a frame
//   end N
//
// KEYS are the held keys' names joined by ',' ("-" for none); the events
// change what is drawn before the frame: size=WxH, counter=on|off,
// time=stopped|goes-on, level=NAME, reload. A '#' line is a comment; the
// viewer notes its screenshots as "# screenshot NAME". Numbers, sizes and
// the view are written as on the command line (shell/cli_values).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/level_state.h"
#include "level/thing_filter.h"
#include "shell/cli_values.h"

constexpr const char* WALK_FORMAT_LINE = "qax walk 1";
// The most a walk's clock may step from one frame to the next (and from
// its ticks to its first frame): a minute.
constexpr int32_t MAX_WALK_CLOCK_STEP_MS = 60000;
// How far the ticks may run ahead of the frame clock: less than one tick.
constexpr int32_t MAX_TICK_LEAD_MS = 13;

struct walk_wad {
    std::string path;
    uint64_t size = 0, directory_hash = 0;
};

// What changed before a frame, then the frame's clock, keys and mouse.
struct walk_frame {
    uint32_t clock = 0;
    uint32_t keys = 0;  // a bit per walk key (walk_key_code)
    int32_t dx = 0, dy = 0;
    int32_t width = 0, height = 0;  // a new frame size, when width is not 0
    int8_t counter = -1;            // -1 as it was, 0 off, 1 on
    int8_t frozen = -1;             // -1 as it was, 0 the level's time goes on, 1 it stops
    bool reload = false;
    std::string level;  // another level, by its marker's name
    uint32_t line = 0;  // where it stands in its file
};

// A screenshot taken after frame `after` (counted from 0).
struct walk_note {
    uint32_t after;
    std::string text;
};

struct walk {
    std::vector<walk_wad> wads;
    std::string level;
    int width = 320, height = 200;
    std::string view_text;
    view_place view{};
    uint32_t ticks = 0, level_time = 0, frozen_ms = 0;
    bool frozen = false;
    bool counter = true;
    uint32_t fps_tenths = 0, frame_count = 0, fps_clock = 0, fps_frames = 0;
    int skill = DEFAULT_SKILL;  // the things shown, as --skill and --multiplayer choose them
    bool multiplayer = false;
    // What the frames before the walk changed in the level since it
    // loaded; the scrolls stand at the tic of level_time.
    level_changes changes;
    std::vector<walk_frame> frames;
    std::vector<walk_note> notes;
    // Ended by its end line; else it was cut short and ends after
    // last_line.
    bool complete = false;
    uint32_t last_line = 0;
};

// The keys a walk holds: those the frame driver reads, by their script
// names. Bit i of walk_frame::keys is walk_key_code(i); 0 past the last.
uint8_t walk_key_code(int bit);
int walk_key_count();

// Reads a walk strictly: a wrong format line, a malformed line, an unknown
// key or a clock that goes back or jumps more than a minute is refused
// with "NAME line N: ..." saying what was expected. A walk
// without its end line is cut short: it keeps the frames before the cut (a
// last line without its newline is taken as cut) and complete stays false.
bool parse_walk(const std::string& text, const std::string& name, walk& out, std::string& error);
bool read_walk(const std::string& path, walk& out, std::string& error);

// The walk's own files as a WAD list (';'-separated).
std::string walk_wad_list(const walk& w);
// Whether the files of list are the walk's, file for file; false with the
// first that differs named (or a missing or extra file) in error.
bool walk_wads_match(const walk& w, const std::string& list, const std::string& name, std::string& error);
// The walk's files as they are on disk: each file of list by its size and
// directory hash; false with the file that cannot be read.
bool identify_walk_wads(const std::string& list, std::vector<walk_wad>& out, std::string& error);

// Writing. Each call writes through file's buffer; false once a write has
// failed (with errno's reason in why).
bool write_walk_header(FILE* file, const walk& w, std::string& why);
bool write_walk_frame(FILE* file, const walk_frame& f, std::string& why);
bool write_walk_note(FILE* file, const char* text, std::string& why);
bool write_walk_end(FILE* file, uint32_t frames, std::string& why);

// A walk being recorded: its file, written through a buffer of its own,
// and the frames written so far.
struct walk_writer {
    FILE* file = nullptr;
    std::vector<char> buffer;
    uint32_t frames = 0;
};
// Takes file (just opened for writing) and writes the header; false with
// the reason, the file closed.
bool begin_walk_writer(walk_writer& w, FILE* file, const walk& header, std::string& why);
// One frame's line, counted.
bool add_walk_line(walk_writer& w, const walk_frame& f, std::string& why);
// The end line, then the file closed; false with the reason (closed
// either way).
bool end_walk_writer(walk_writer& w, std::string& why);
// The file closed as it stands, without its end line.
void drop_walk_writer(walk_writer& w);
