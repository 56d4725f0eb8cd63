// Walk files: strict reading, and writing a line at a time.
#include "replay/walk_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "anim/level_clock.h"
#include "base/keys.h"
#include "base/text_file.h"
#include "platform/key_map.h"
#include "replay/line_reader.h"
#include "shell/wad_choice.h"
#include "wad/wad_identity.h"

namespace {

// The keys a walk holds, in the order of their bits: every key the frame
// driver reads except Escape, which ends a run rather than drawing anything.
constexpr uint8_t WALK_KEYS[] = {KEY_UP,   KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT,
                                 KEY_CTRL, KEY_PGUP, KEY_PGDN, KEY_HOME,  KEY_END,        KEY_X,
                                 KEY_Y,    KEY_R,    KEY_TAB,  KEY_S};
// Bit i of a frame's keys stands for WALK_KEYS[i], from KEY_UP at bit 0 to KEY_S at bit 15; files
// hold names, so only masks in memory depend on the order.
constexpr int WALK_KEY_COUNT = (int)(sizeof WALK_KEYS / sizeof WALK_KEYS[0]);

// Paths and level names go into one word: a byte that is not printable
// ASCII, a blank, '%' or '=' is written as %XX.
std::string escaped(const std::string& text) {
    std::string out;
    // The byte must be unsigned: a negative char would fail the range test and then print as eight
    // hex digits, which hex has no room for.
    for (unsigned char c : text) {
        if (c > ' ' && c < 0x7F && c != '%' && c != '=') {
            out += (char)c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A directory hash as the golden table writes it: 16 hex digits.
std::string hex(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", (unsigned long long)v);
    return b;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The reverse of escaped: "A%20B" gives "A B". Hex digits of either case are taken; a '%' without
// two of them fails, leaving out half filled.
bool unescaped(const std::string& word, std::string& out) {
    out.clear();
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Both digits must lie inside the word: "%4" has size 2, and 0 + 2 >= 2 refuses it, while
        // "%41" passes.
        if (i + 2 >= word.size()) return false;
        const int hi = hex_digit(word[i + 1]), lo = hex_digit(word[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += (char)(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// from_chars stops quietly at the first character that is no hex digit, so the end is checked too;
// exactly 16 digits cannot overflow 64 bits.
bool hex64(const std::string& word, uint64_t& value) {
    if (word.size() != 16) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + 16, value, 16);
    return ec == std::errc() && end == word.data() + 16;
}

// Drops parse_frame_size's own message, as the callers word the fault for the line or event they
// are reading.
bool frame_size(const std::string& word, int& width, int& height) {
    std::string unused;
    return parse_frame_size(word, width, height, unused);
}

// The reverse of walk_key_code; -1 for a code outside WALK_KEYS, which is how frame_line refuses a
// key.
int key_bit(uint8_t code) {
    for (int i = 0; i < WALK_KEY_COUNT; i++)
        if (WALK_KEYS[i] == code) return i;
    return -1;
}

std::string walk_key_names() {
    std::string names;
    for (uint8_t k : WALK_KEYS) names += std::string(names.empty() ? "" : ", ") + script_name_of(k);
    return names;
}

// One reading of a walk: which part of the file comes next.
struct reader {
    // A reference to the reader that parse_walk moves on, so each next_line there shows here
    // without a copy.
    const line_reader& lines;
    walk& w;
    std::string& error;
    // Moves forward only: the 'frames' line ends the header, and the 'end' line ends the frames.
    enum { header, frames, ended } part = header;
    // One flag for each required line that is given once; the wad lines need none, as w.wads is
    // then not empty.
    bool has_level = false, has_size = false, has_view = false, has_ticks = false, has_time = false,
         has_counter = false;

    // Fills error and returns false, so a caller can refuse a line in one return statement.
    bool fail(const std::string& why) { return line_fault(lines, why, error); }

    // Header lines may come in any order before 'frames'. A repeated single line such as 'size'
    // replaces the earlier one, while wad and change lines add up. v holds at least one word,
    // since take() passes over blank lines.
    bool header_line(const std::vector<std::string>& v, const std::string& text) {
        const std::string& key = v[0];
        if (key == "wad") {
            walk_wad f;
            // The word count is tested first in this and the other conditions, so that no later
            // test indexes past the end of v.
            if (v.size() != 4 || !unescaped(v[1], f.path) || f.path.empty() || !parse_whole(v[2], f.size) ||
                !hex64(v[3], f.directory_hash))
                return fail("expected 'wad PATH SIZE DIRECTORY-HASH' (16 hex digits), not '" + text + "'");
            // The order of the wad lines counts: walk_wads_match compares the files position by
            // position.
            w.wads.push_back(f);
        } else if (key == "level") {
            // The length is that of the name after unescaping, so "%41" counts as one character.
            if (v.size() != 2 || !unescaped(v[1], w.level) || w.level.empty() || w.level.size() > 8)
                return fail("expected 'level NAME' (at most 8 characters), not '" + text + "'");
            has_level = true;
        } else if (key == "size") {
            if (v.size() != 2 || !frame_size(v[1], w.width, w.height))
                return fail("expected 'size WxH' within " + frame_size_range() + ", not '" + text + "'");
            has_size = true;
        } else if (key == "view") {
            std::string why;
            // A view can parse and still lack the further fields; why may then be empty, and the
            // message leaves out its brackets.
            if (v.size() != 2 || !parse_view(v[1], w.view, why) || !w.view.has_fields)
                return fail("expected 'view X,Y,DEG,EYE,HORIZON,FOVX,FOVY', not '" + text + "'" +
                            (why.empty() ? "" : " (" + why + ")"));
            // The word is kept as it was read, so write_walk_header gives back the same text
            // rather than numbers formatted anew.
            w.view_text = v[1];
            has_view = true;
        } else if (key == "ticks") {
            // clock_follows measures the first frame's clock from this value.
            if (v.size() != 2 || !parse_whole(v[1], w.ticks)) return fail("expected 'ticks MS', not '" + text + "'");
            has_ticks = true;
        } else if (key == "level-time") {
            if (v.size() != 4 || !parse_whole(v[1], w.level_time) || !parse_whole(v[2], w.frozen_ms) ||
                (v[3] != "goes-on" && v[3] != "stopped"))
                return fail("expected 'level-time MS FROZEN-MS goes-on|stopped', not '" + text + "'");
            w.frozen = v[3] == "stopped";
            // The scroll tic has no line of its own: it follows from the level time, so both
            // always come from the same line.
            w.changes.scroll_tic = tics_of(w.level_time);
            has_time = true;
        } else if (key == "counter") {
            if (v.size() != 6 || (v[1] != "on" && v[1] != "off") || !parse_whole(v[2], w.fps_tenths) ||
                !parse_whole(v[3], w.frame_count) || !parse_whole(v[4], w.fps_clock) ||
                !parse_whole(v[5], w.fps_frames))
                return fail("expected 'counter on|off TENTHS FRAMES CLOCK FRAMES-THEN', not '" + text + "'");
            w.counter = v[1] == "on";
            has_counter = true;
        } else if (key == "things") {
            // An optional line: 'frames' does not ask for it, because write_walk_header leaves it
            // out for the default things.
            if (v.size() != 3 || !parse_whole(v[1], w.skill) || w.skill < 1 || w.skill > 5 ||
                (v[2] != "single" && v[2] != "multiplayer"))
                return fail("expected 'things SKILL single|multiplayer' (SKILL 1 to 5), not '" + text + "'");
            w.multiplayer = v[2] == "multiplayer";
        } else if (key == "sector") {
            sector_change s{};
            if (v.size() != 5 || !parse_whole(v[1], s.index) || !parse_whole(v[2], s.floor) ||
                !parse_whole(v[3], s.ceiling) || !parse_whole(v[4], s.light))
                return fail("expected 'sector I FLOOR CEILING LIGHT', not '" + text + "'");
            w.changes.sectors.push_back(s);
        } else if (key == "side") {
            side_change s{};
            // The fractions come both or not at all, hence 4 or 6 words; with 4 they keep the
            // zeros of the initializer.
            if ((v.size() != 4 && v.size() != 6) || !parse_whole(v[1], s.index) || !parse_whole(v[2], s.x_offset) ||
                !parse_whole(v[3], s.y_offset) ||
                (v.size() == 6 && (!parse_whole(v[4], s.x_fraction) || !parse_whole(v[5], s.y_fraction))))
                return fail("expected 'side I XOFFSET YOFFSET [XFRACTION YFRACTION]' (0 to 65535), not '" + text + "'");
            w.changes.sides.push_back(s);
        } else if (key == "flat") {
            flat_change f{};
            if (v.size() != 6 || !parse_whole(v[1], f.index) || !parse_whole(v[2], f.floor_x) ||
                !parse_whole(v[3], f.floor_y) || !parse_whole(v[4], f.ceiling_x) || !parse_whole(v[5], f.ceiling_y))
                return fail("expected 'flat I FLOOR-X FLOOR-Y CEILING-X CEILING-Y', not '" + text + "'");
            w.changes.flats.push_back(f);
        } else if (key == "borrowed") {
            borrowed_change b{};
            if (v.size() != 3 || !parse_whole(v[1], b.index) || !parse_whole(v[2], b.flags) || b.flags > 3)
                return fail("expected 'borrowed I FLAGS' (FLAGS 1 to 3), not '" + text + "'");
            w.changes.borrowed.push_back(b);
        } else if (key == "mover") {
            mover_change m{};
            // The carry may be left out and is then 0, the one value for which write_walk_header
            // omits it.
            if ((v.size() != 3 && v.size() != 4) || !parse_whole(v[1], m.index) || !parse_whole(v[2], m.direction) ||
                m.direction > 1 || (v.size() == 4 && (!parse_whole(v[3], m.carry) || m.carry > 3)))
                return fail("expected 'mover K DIRECTION [CARRY]' (0 or 1, and 0 to 3), not '" + text + "'");
            w.changes.movers.push_back(m);
        } else if (key == "frames") {
            if (v.size() != 1) return fail("expected 'frames' alone, not '" + text + "'");
            // Names just the first line missing, in the order write_walk_header writes them; a
            // walk lacking both size and ticks is told of size.
            const char* missing = w.wads.empty() ? "wad"
                                  : !has_level   ? "level"
                                  : !has_size    ? "size"
                                  : !has_view    ? "view"
                                  : !has_ticks   ? "ticks"
                                  : !has_time    ? "level-time"
                                  : !has_counter ? "counter"
                                                 : nullptr;
            if (missing) return fail(std::string("expected a '") + missing + "' line before 'frames'");
            part = frames;
        } else {
            return fail(
                "expected a header line (wad, level, size, view, ticks, level-time, counter, things, sector, "
                "side, flat, borrowed, mover or frames), not '" +
                text + "'");
        }
        return true;
    }

    // Reads one event word into f. A repeated event replaces the earlier one, and events not named
    // leave their fields as they were.
    bool event(const std::string& word, walk_frame& f) {
        const size_t eq = word.find('=');
        // Without a '=' the key is the whole word and the value is empty. The test is needed
        // because npos + 1 wraps to 0 and would make the whole word the value. A bare "size" or
        // "level" thus ends at the general message below.
        const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (word == "reload") {
            f.reload = true;
        } else if (key == "size" && eq != std::string::npos) {
            if (!frame_size(value, f.width, f.height)) return fail("expected size=WxH within " + frame_size_range());
        } else if (key == "counter" && (value == "on" || value == "off")) {
            f.counter = value == "on";
        } else if (key == "time" && (value == "stopped" || value == "goes-on")) {
            f.frozen = value == "stopped";
        } else if (key == "level" && eq != std::string::npos) {
            if (!unescaped(value, f.level) || f.level.empty() || f.level.size() > 8)
                return fail("expected level=NAME (at most 8 characters), not '" + word + "'");
        } else {
            return fail(
                "expected an event (size=WxH, counter=on|off, time=stopped|goes-on, level=NAME or reload), "
                "not '" +
                word + "'");
        }
        return true;
    }

    // Reads a frame or the end line. The frame is built apart and appended once all its words are
    // good, so a refused line adds nothing to w.frames.
    bool frame_line(const std::vector<std::string>& v, const std::string& text) {
        if (v[0] == "end") {
            uint32_t n = 0;
            if (v.size() != 2 || !parse_whole(v[1], n)) return fail("expected 'end FRAMES', not '" + text + "'");
            // The count shows up lines lost or added in the middle: 'end 3' after two frames is a
            // fault.
            if (n != w.frames.size())
                return fail("the end line counts " + std::to_string(n) + " frames, but the walk has " +
                            std::to_string(w.frames.size()));
            part = ended;
            // Set here alone, so a recording that stopped early still parses but stays incomplete.
            w.complete = true;
            return true;
        }
        walk_frame f;
        f.line = lines.number;
        if (v.size() < 3 || !parse_whole(v[0], f.clock))
            return fail("expected a frame 'CLOCK KEYS DX,DY [EVENT ...]' or 'end FRAMES', not '" + text + "'");
        // Must run before the frame is appended, since it takes w.frames.back() for the frame
        // before; it has filled error itself when it fails.
        if (!clock_follows(f.clock)) return false;
        // A lone '-' stands for no keys, as an empty word would vanish when the line is split.
        if (v[1] != "-") {
            // Cuts the word at its commas: for "a,b" the first turn takes "a" and sets at to 2,
            // the second finds no comma, takes "b" and leaves. A name given twice just sets its
            // bit again.
            for (size_t at = 0;;) {
                const size_t comma = v[1].find(',', at);
                const std::string key = v[1].substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                const int bit = key_bit(set1_from_script_name(key));
                if (bit < 0) return fail("unknown key '" + key + "': expected one of " + walk_key_names() + ", or -");
                f.keys |= 1u << bit;
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        }
        const size_t comma = v[2].find(',');
        if (comma == std::string::npos || !parse_whole(v[2].substr(0, comma), f.dx) ||
            !parse_whole(v[2].substr(comma + 1), f.dy))
            return fail("expected the mouse's motion DX,DY, not '" + v[2] + "'");
        for (size_t i = 3; i < v.size(); i++)
            if (!event(v[i], f)) return false;
        w.frames.push_back(std::move(f));
        return true;
    }

    // The frames' clock goes on, by at most a minute a frame (the clock
    // is read modulo 2^32, as the frame driver reads it): what a frame
    // catches up stays bounded. The first frame goes on from the ticks.
    bool clock_follows(uint32_t clock) {
        // The ticks are known by now, because the 'frames' line is refused without them.
        const uint32_t before = w.frames.empty() ? w.ticks : w.frames.back().clock;
        // The unsigned difference read as signed carries over the wrap: from 4294967290 to 5 is a
        // step of 11, and from 5 back to 4294967290 is -11. A gap of 2^31 ms or more reads as
        // negative and is refused as going back.
        const int32_t step = (int32_t)(clock - before);
        const char* what = w.frames.empty() ? "the ticks" : "the frame before";
        // The ticks run up to a tick ahead of the frame clock.
        if (step < (w.frames.empty() ? -MAX_TICK_LEAD_MS : 0))
            return fail("the clock goes back from " + std::to_string(before) + " (" + what + ") to " +
                        std::to_string(clock));
        if (step > MAX_WALK_CLOCK_STEP_MS)
            return fail("the clock jumps " + std::to_string(step) + " ms after " + what + " (at most " +
                        std::to_string(MAX_WALK_CLOCK_STEP_MS) + ")");
        return true;
    }

    // Handles the line that next_line has just read; parse_walk calls it once a line, and false
    // means error is filled.
    bool take() {
        const std::vector<std::string>& v = lines.words;
        // Tested before the part of the file, so blank lines and comments may stand anywhere after
        // the format line, even after the end line.
        if (is_comment(lines)) {
            // The viewer's notes of its screenshots, after the frame shown.
            if (part == frames && v.size() == 3 && v[1] == "screenshot" && !w.frames.empty())
                w.notes.push_back({(uint32_t)w.frames.size() - 1, v[2]});
            // A note belongs to the frame line above it. It must be exactly three words, as in '#
            // screenshot NAME'; any other comment is passed over, and so is a note before the
            // first frame.
            return true;
        }
        const std::string& text = lines.line;
        if (part == ended) return fail("expected nothing after the end line, not '" + text + "'");
        return part == header ? header_line(v, text) : frame_line(v, text);
    }
};

}  // namespace

// Gives 0 for a bit outside the table, so a caller may try any number.
uint8_t walk_key_code(int bit) { return bit >= 0 && bit < WALK_KEY_COUNT ? WALK_KEYS[bit] : 0; }
int walk_key_count() { return WALK_KEY_COUNT; }

// Reads a whole walk from memory. A true result does not mean the walk has its end line:
// out.complete tells that. After false, out holds whatever was read before the fault.
bool parse_walk(const std::string& text, const std::string& name, walk& out, std::string& error) {
    out = {};
    line_reader lines = lines_of(text, name);
    if (!take_format_line(lines, WALK_FORMAT_LINE, error)) return false;
    // r refers to lines, out and error rather than copying them, so all three must outlive the
    // loop below.
    reader r{lines, out, error};
    uint32_t unplayed = 0;  // a last line cut short
    while (next_line(lines)) {
        // Lets the test after take() tell a new frame from a comment, which leaves the count
        // alone.
        const size_t frames_before = out.frames.size();
        if (!r.take()) {
            // A recording stopped in mid-write: its last line is cut short.
            if (lines.cut && r.part == reader::frames) {
                // Only frames and the end line are forgiven when cut. With 12 frames recorded, a
                // last line cut to 'end 1' fails its count and lands here, and the walk is kept
                // with its 12 frames, not complete.
                out.frames.resize(frames_before);
                unplayed = 1;
                // The cut line is no fault to the caller, so the message take() left must not
                // remain beside a true result.
                error.clear();
                break;
            }
            return false;
        }
        if (lines.cut && r.part == reader::frames && out.frames.size() > frames_before) {
            // Without its newline even a frame that reads may be cut in
            // mid-word (a key name, a number): it is not played.
            out.frames.pop_back();
            unplayed = 1;
        }
    }
    out.last_line = lines.number - unplayed;
    // A text that stops inside the header is always refused, since it has no start to play from.
    if (r.part == reader::header) return line_fault(lines, "the walk ends before its 'frames' line", error);
    return true;
}

// A failed read skips the parsing, so error keeps the reader's message; the path also names the
// file in parse_walk's faults.
bool read_walk(const std::string& path, walk& out, std::string& error) {
    std::string text;
    return read_text_file(path, text, error) && parse_walk(text, path, out, error);
}

// Joins the paths in the walk's order, "a;b" for two files, with no ';' at either end.
std::string walk_wad_list(const walk& w) {
    std::string list;
    for (const walk_wad& f : w.wads) list += (list.empty() ? "" : ";") + f.path;
    return list;
}

// Stops at the first file it cannot read; out then holds the files before it. Their order is that
// of the list.
bool identify_walk_wads(const std::string& list, std::vector<walk_wad>& out, std::string& error) {
    out.clear();
    for (const std::string& path : wad_list_files(list)) {
        wad_identity id;
        if (!identify_wad_file(path, id)) {
            error = "cannot read the WAD file '" + path + "'";
            return false;
        }
        out.push_back({path, id.size, id.directory_hash});
    }
    return true;
}

// Tells whether the files in list are those the walk was made with, in number, order and content.
bool walk_wads_match(const walk& w, const std::string& list, const std::string& name, std::string& error) {
    std::vector<walk_wad> here;
    if (!identify_walk_wads(list, here, error)) return false;
    if (here.size() != w.wads.size()) {
        error = name + ": the walk was made with " + std::to_string(w.wads.size()) + " WAD files (" + walk_wad_list(w) +
                "), not " + std::to_string(here.size()) + " (" + list + ")";
        return false;
    }
    for (size_t i = 0; i < here.size(); i++) {
        const walk_wad &a = here[i], &b = w.wads[i];
        // The paths are not compared, so a file moved or renamed since the recording still
        // matches.
        if (a.size == b.size && a.directory_hash == b.directory_hash) continue;
        error = name + " line " + std::to_string(2 + i) + ": '" + a.path + "' differs from the walk's '" + b.path +
                "': " +
                (a.size != b.size ? "size " + std::to_string(a.size) + ", expected " + std::to_string(b.size)
                                  : "directory " + hex(a.directory_hash) + ", expected " + hex(b.directory_hash));
        return false;
    }
    return true;
}

namespace {

// Judges a write by its result n and by the stream's error flag, which also catches the fputc and
// fputs calls whose results are not looked at. The flag stays set, so later writes fail too.
// Callers zero errno first so that no stale reason is told; if nothing set it, EIO stands in.
bool written(FILE* file, int n, std::string& why) {
    if (n >= 0 && !std::ferror(file)) return true;
    why = std::strerror(errno ? errno : EIO);
    return false;
}

}  // namespace

// Builds the whole header in memory and writes it in one call. The wad lines must stay directly
// after the format line, as walk_wads_match counts on it.
bool write_walk_header(FILE* file, const walk& w, std::string& why) {
    std::string text = std::string(WALK_FORMAT_LINE) + "\n";
    for (const walk_wad& f : w.wads) {
        text += "wad " + escaped(f.path) + " " + std::to_string(f.size) + " " + hex(f.directory_hash) + "\n";
    }
    text += "level " + escaped(w.level) + "\n";
    text += "size " + std::to_string(w.width) + "x" + std::to_string(w.height) + "\n";
    text += "view " + w.view_text + "\n";
    text += "ticks " + std::to_string(w.ticks) + "\n";
    text += "level-time " + std::to_string(w.level_time) + " " + std::to_string(w.frozen_ms) +
            (w.frozen ? " stopped" : " goes-on") + "\n";
    text += std::string("counter ") + (w.counter ? "on " : "off ") + std::to_string(w.fps_tenths) + " " +
            std::to_string(w.frame_count) + " " + std::to_string(w.fps_clock) + " " + std::to_string(w.fps_frames) +
            "\n";
    // Only where it is not the default, so that walks of the default
    // things read as they always have.
    if (w.skill != DEFAULT_SKILL || w.multiplayer)
        text += "things " + std::to_string(w.skill) + (w.multiplayer ? " multiplayer" : " single") + "\n";
    for (const sector_change& s : w.changes.sectors)
        text += "sector " + std::to_string(s.index) + " " + std::to_string(s.floor) + " " + std::to_string(s.ceiling) +
                " " + std::to_string(s.light) + "\n";
    // One fraction that is not zero brings both: 0 and 5 are written as " 0 5", since header_line
    // takes 4 or 6 words but not 5.
    for (const side_change& s : w.changes.sides)
        text += "side " + std::to_string(s.index) + " " + std::to_string(s.x_offset) + " " +
                std::to_string(s.y_offset) +
                (s.x_fraction || s.y_fraction ? " " + std::to_string(s.x_fraction) + " " + std::to_string(s.y_fraction)
                                              : "") +
                "\n";
    for (const flat_change& f : w.changes.flats)
        text += "flat " + std::to_string(f.index) + " " + std::to_string(f.floor_x) + " " + std::to_string(f.floor_y) +
                " " + std::to_string(f.ceiling_x) + " " + std::to_string(f.ceiling_y) + "\n";
    for (const borrowed_change& b : w.changes.borrowed)
        text += "borrowed " + std::to_string(b.index) + " " + std::to_string(b.flags) + "\n";
    for (const mover_change& m : w.changes.movers)
        text += "mover " + std::to_string(m.index) + " " + std::to_string(m.direction) +
                (m.carry ? " " + std::to_string(m.carry) : "") + "\n";
    // Has to come last, because the reader takes every line after it for a frame, a comment or the
    // end.
    text += "frames\n";
    errno = 0;
    return written(file, (int)std::fwrite(text.data(), 1, text.size(), file) == (int)text.size() ? 0 : -1, why);
}

bool write_walk_frame(FILE* file, const walk_frame& f, std::string& why) {
    // Written piece by piece into the file's buffer: a frame allocates
    // nothing.
    errno = 0;
    int n = std::fprintf(file, "%u ", f.clock);
    if (n < 0) return written(file, n, why);
    if (!f.keys) std::fputc('-', file);
    bool first = true;
    // Names go out in the order of their bits, so the same mask always gives the same text.
    for (int i = 0; i < WALK_KEY_COUNT; i++) {
        if (!(f.keys & (1u << i))) continue;
        if (!first) std::fputc(',', file);
        std::fputs(script_name_of(WALK_KEYS[i]), file);
        first = false;
    }
    // From here each step runs only while n is not negative, so a later success cannot hide an
    // earlier failure.
    n = std::fprintf(file, " %d,%d", f.dx, f.dy);
    // An event is written only if the frame has one: width 0, a negative counter or frozen, and an
    // empty level all mean none.
    if (n >= 0 && f.width) n = std::fprintf(file, " size=%dx%d", f.width, f.height);
    if (n >= 0 && f.counter >= 0) n = std::fprintf(file, " counter=%s", f.counter ? "on" : "off");
    if (n >= 0 && f.frozen >= 0) n = std::fprintf(file, " time=%s", f.frozen ? "stopped" : "goes-on");
    if (n >= 0 && !f.level.empty()) n = std::fprintf(file, " level=%s", escaped(f.level).c_str());
    if (n >= 0 && f.reload) n = std::fprintf(file, " reload");
    // The newline comes last and marks the line as whole: parse_walk does not play a final frame
    // without it.
    if (n >= 0) n = std::fputc('\n', file) == EOF ? -1 : 0;
    return written(file, n, why);
}

// The text must hold no newline, or the rest of it would be read as a line of the walk. A text
// 'screenshot NAME' is what take() reads back as a note.
bool write_walk_note(FILE* file, const char* text, std::string& why) {
    errno = 0;
    return written(file, std::fprintf(file, "# %s\n", text), why);
}

bool write_walk_end(FILE* file, uint32_t frames, std::string& why) {
    errno = 0;
    if (!written(file, std::fprintf(file, "end %u\n", frames), why)) return false;
    // Buffered lines may meet a full disk only when they are flushed, so success is told after
    // that.
    return written(file, std::fflush(file) == 0 ? 0 : -1, why);
}

namespace {
constexpr size_t WRITE_BUFFER = 1 << 16;  // a write to the disk every thousand frames or so
}

// Takes over the file: from here on w closes it, on failure too. Frames may be added only after
// true.
bool begin_walk_writer(walk_writer& w, FILE* file, const walk& header, std::string& why) {
    w.file = file;
    w.frames = 0;
    w.buffer.resize(WRITE_BUFFER);
    // setvbuf must come before anything is written to the stream. The stream uses w.buffer until
    // it is closed, so the buffer must not be resized or freed before then.
    std::setvbuf(file, w.buffer.data(), _IOFBF, w.buffer.size());
    if (write_walk_header(file, header, why)) return true;
    drop_walk_writer(w);
    return false;
}

// Counts a frame only once it is written, as end_walk_writer puts this count in the end line and
// frame_line checks it.
bool add_walk_line(walk_writer& w, const walk_frame& f, std::string& why) {
    if (!write_walk_frame(w.file, f, why)) return false;
    w.frames++;
    return true;
}

bool end_walk_writer(walk_writer& w, std::string& why) {
    const bool ended = write_walk_end(w.file, w.frames, why);
    // Closed even when the end line failed, or the stream would leak; why then keeps the first
    // failure, and a failed close is told only if the end was written.
    const bool closed = std::fclose(w.file) == 0;
    if (ended && !closed) why = std::strerror(errno);
    // With the pointer cleared, a later drop_walk_writer does nothing.
    w.file = nullptr;
    return ended && closed;
}

// Gives up a walk without its end line, so it reads back as not complete. fclose still writes out
// what is buffered, and calling this twice does no harm.
void drop_walk_writer(walk_writer& w) {
    if (w.file) std::fclose(w.file);
    w.file = nullptr;
}
