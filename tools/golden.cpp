// Golden frames: reading and writing the table, and rendering one entry the
// way qax-render renders it.
#include "tools/golden.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/fnv_hash.h"
#include "base/keys.h"
#include "base/little_endian.h"
#include "platform/platform.h"
#include "platform/platform_headless.h"
#include "platform/png_out.h"
#include "render/compositor.h"
#include "render/holes.h"
#include "render/view.h"
#include "shell/cli_values.h"
#include "shell/frame.h"
#include "shell/palette.h"
#include "shell/startup.h"
#include "tools/headless_run.h"
#include "wad/wad_identity.h"

namespace {

// Padded with zeros to 16 digits, the only length parse_hex64 takes back; the 17th byte is the
// terminator.
std::string hex64(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

bool parse_hex64(const std::string& s, uint64_t& v) {
    if (s.size() != 16) return false;
    char* end = nullptr;
    v = std::strtoull(s.c_str(), &end, 16);
    // strtoull stops at the first character that is no hex digit, so end falls short of the
    // sixteenth when one stands among them. v has been written even then.
    return end == s.c_str() + 16;
}

}  // namespace

uint64_t frame_hash(const uint8_t* pixels, size_t n) { return fnv1a(FNV_OFFSET, pixels, n); }

// FNV-1a takes one byte after another, so carrying h from row to row gives the same hash as the
// packed pixels would. The bytes between width and stride are left out, and frames that differ
// only in stride hash alike.
uint64_t frame_hash(const uint8_t* pixels, int width, int height, int stride) {
    uint64_t h = FNV_OFFSET;
    for (int y = 0; y < height; y++) h = fnv1a(h, pixels + (size_t)y * stride, (size_t)width);
    return h;
}

// Fills in the size and directory hash only; the name stays as the caller set it.
bool identify_wad(const std::string& path, golden_wad& wad) {
    wad_identity id;
    if (!identify_wad_file(path, id)) return false;
    wad.size = id.size;
    wad.directory_hash = id.directory_hash;
    return true;
}

// The table is text, one record a line, '#' starting a comment:
//   wad NAME SIZE DIRECTORY-HASH
//   frame WAD LEVEL VIEW WxH CLOCK-MS HASH HOLES     (HASH "-": not blessed yet)
bool read_golden_table(const std::string& path, golden_table& table, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read '" + path + "'";
        return false;
    }
    // Emptied only once the file is open: an unreadable file leaves the caller's table alone,
    // while a bad record leaves the records read before it.
    table = {};
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    for (int number = 1; std::getline(in, line); number++) {
        // A '#' cuts the line wherever it stands, so no field can contain one.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (w[0] == "wad" && w.size() == 4) {
            golden_wad wad{w[1]};
            if (!parse_whole(w[2], wad.size) || !parse_hex64(w[3], wad.directory_hash)) {
                error = where + "bad wad record";
                return false;
            }
            table.wads.push_back(wad);
        } else if (w[0] == "frame" && (w.size() == 7 || w.size() == 8)) {
            // Seven words are a frame still to be blessed, with '-' in place of the hash; eight
            // carry both hash and hole count.
            golden_entry e;
            e.wad = w[1];
            e.level = w[2];
            e.view = w[3];
            std::string why;
            uint64_t clock = 0;
            view_place place;
            // The clock is read as 64 bits and then held to the 32 of clock_ms, so a larger number
            // is refused instead of wrapping. The view's syntax is settled here too, and
            // render_golden relies on that; "start" is the one word that is not parsed.
            if (!parse_frame_size(w[4], e.width, e.height, why) || !parse_whole(w[5], clock) || clock > UINT32_MAX ||
                (e.view != "start" && !parse_view(e.view, place, why))) {
                error = where + "bad frame record " + why;
                return false;
            }
            e.clock_ms = (uint32_t)clock;
            if (w.size() == 8) {
                e.known = true;
                if (!parse_hex64(w[6], e.hash) || !parse_whole(w[7], e.holes)) {
                    error = where + "bad hash or hole count";
                    return false;
                }
            } else if (w[6] != "-") {
                error = where + "a frame not blessed yet ends in '-'";
                return false;
            }
            table.entries.push_back(e);
        } else {
            error = where + "expected 'wad NAME SIZE HASH' or 'frame WAD LEVEL VIEW WxH CLOCK HASH HOLES'";
            return false;
        }
    }
    return true;
}

bool write_golden_table(const std::string& path, const golden_table& table, std::string& error) {
    // Wads are written first, then the frames in table order, under this fixed heading. Comments
    // do not survive reading, so any others in the file are gone after a read and a write.
    std::ostringstream out;
    out << "# Golden frames: each line is the last frame that\n"
           "#   qax-render --wad DIR/WAD.wad --level LEVEL [--view VIEW] --size WxH --frames 2 --frame-ms CLOCK\n"
           "# writes (--frames 1 when CLOCK is 0), as the FNV-1a hash of its indexed pixels and its hole count.\n"
           "# Rewritten by scripts/bless-frames.sh; add a line ending in '-' for a new frame.\n";
    for (const golden_wad& w : table.wads)
        out << "wad " << w.name << " " << w.size << " " << hex64(w.directory_hash) << "\n";
    for (const golden_entry& e : table.entries) {
        out << "frame " << e.wad << " " << e.level << " " << e.view << " " << e.width << "x" << e.height << " "
            << e.clock_ms << " ";
        if (e.known)
            out << hex64(e.hash) << " " << e.holes << "\n";
        else
            out << "-\n";
    }
    std::ofstream file(path, std::ios::trunc);
    // The flush brings a write error out here, where it can still be reported; the destructor
    // would swallow it.
    if (!(file << out.str()) || !file.flush()) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// Serves as the start of the mismatch pictures' file names, with the view's commas turned into
// underscores. Wad w, level l, view "1,2,3", 320x200 and clock 35 give "w-l-1_2_3-320x200-35".
std::string golden_key(const golden_entry& e) {
    std::string view = e.view;
    for (char& c : view)
        if (c == ',') c = '_';
    return e.wad + "-" + e.level + "-" + view + "-" + std::to_string(e.width) + "x" + std::to_string(e.height) + "-" +
           std::to_string(e.clock_ms);
}

std::string golden_command(const golden_entry& e, const std::string& doom_dir) {
    std::string c = "qax-render --wad " + doom_dir + "/" + e.wad + ".wad --level " + e.level;
    if (e.view != "start") c += " --view " + e.view;
    c += " --size " + std::to_string(e.width) + "x" + std::to_string(e.height);
    // Frames count from 0 and the first is drawn at clock 0, so reaching any other clock takes a
    // second frame, numbered 1.
    if (e.clock_ms)
        c += " --frames 2 --frame-ms " + std::to_string(e.clock_ms) + " (frame 1)";
    else
        c += " --frames 1";
    return c;
}

// Loads the level, draws one or two frames and resets the headless state on every way out, so that
// entries can be rendered one after another. hash and holes are set only on success.
bool render_golden(const golden_entry& e, const std::string& doom_dir, std::vector<uint8_t>& frame, uint64_t& hash,
                   uint64_t& holes, std::string& error) {
    wad_choice wads;
    wads.list = doom_dir + "/" + e.wad + ".wad";
    wads = choice_with_level(wads, e.level);
    if (!headless_load(wads)) {
        error = "the level does not load: see error.log";
        headless_reset();
        return false;
    }
    if (e.view != "start") {
        view_place place;
        std::string why;
        parse_view(e.view, place, why);  // checked when the table was read
        place_view(place);
    }
    // The rows are packed, with no stride passed on, so hashing the whole buffer below matches the
    // hash by rows.
    frame.assign((size_t)e.width * e.height, 0);
    // Must be on before the frames are drawn, for frame_holes to work from what they leave behind.
    // It stays on after the return.
    keep_list_heads = true;
    bool ok = headless_frame(frame.data(), e.width, e.height) == 1;
    // The second frame goes into the same buffer, so a pixel it does not paint still shows the
    // first one; the hash covers that as well.
    if (ok && e.clock_ms) {
        headless_advance(e.clock_ms);
        ok = headless_frame(frame.data(), e.width, e.height) == 1;
    }
    if (ok) {
        // Counted before headless_reset, while the last frame's state is still there.
        holes = frame_holes();
        hash = frame_hash(frame.data(), frame.size());
    } else {
        error = "a frame failed: see error.log";
    }
    headless_reset();
    return ok;
}

const uint8_t* golden_palette() { return display_palette(); }

std::vector<uint8_t> difference_picture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected,
                                        const uint8_t* palette, uint8_t diff_palette[768]) {
    // Index 255 is kept for pixels that differ, which leaves 0 to 254 for the brightness of those
    // that match.
    constexpr uint8_t DIFFERS = 255;
    // Matching pixels appear at half brightness, 127 at most, so that the red ones stand out.
    for (int i = 0; i < 255; i++)
        diff_palette[3 * i] = diff_palette[3 * i + 1] = diff_palette[3 * i + 2] = (uint8_t)(i / 2);
    diff_palette[3 * DIFFERS] = 255, diff_palette[3 * DIFFERS + 1] = 0, diff_palette[3 * DIFFERS + 2] = 0;
    std::vector<uint8_t> out(got.size());
    for (size_t i = 0; i < got.size(); i++) {
        // Pixels past the end of a shorter expected frame count as different.
        if (i >= expected.size() || got[i] != expected[i]) {
            out[i] = DIFFERS;
        } else {
            const uint8_t* c = palette + 3 * expected[i];
            // The weights add up to 100, so white gives 25500 * 254 / 25500 = 254 and never
            // reaches the index for differences. Pure red gives 7650 * 254 / 25500 = 76, shown as
            // grey 38.
            out[i] = (uint8_t)((c[0] * 30 + c[1] * 59 + c[2] * 11) * 254 / 25500);
        }
    }
    return out;
}

namespace {

// Named by content, so entries with the same picture share one file. The size is part of the name
// because the raw bytes do not record it.
std::string cached_frame_path(const std::string& out_dir, const golden_entry& e, uint64_t hash) {
    return out_dir + "/frames/" + hex64(hash) + "-" + std::to_string(e.width) + "x" + std::to_string(e.height) + ".raw";
}

}  // namespace

// Failures go unreported: a frame that was not kept only means that find_golden_frame finds
// nothing later.
void keep_golden_frame(const std::string& out_dir, const golden_entry& e, uint64_t hash,
                       const std::vector<uint8_t>& frame) {
    std::error_code ec;
    std::filesystem::create_directories(out_dir + "/frames", ec);
    const std::string path = cached_frame_path(out_dir, e, hash);
    // The name holds the hash, so a file already there stands for the same pixels and need not be
    // written again.
    if (std::filesystem::exists(path, ec)) return;
    // Written under another name first: a run cut short leaves no torn frame.
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (out.write((const char*)frame.data(), (std::streamsize)frame.size()) && out.flush()) {
        // Closed first, since some systems refuse to rename an open file.
        out.close();
        std::filesystem::rename(part, path, ec);
    }
}

// On false the contents of frame are not to be used: a short or altered file has already been read
// into it.
bool find_golden_frame(const std::string& out_dir, const golden_entry& e, uint64_t hash, std::vector<uint8_t>& frame) {
    std::ifstream in(cached_frame_path(out_dir, e, hash), std::ios::binary);
    if (!in) return false;
    frame.assign((size_t)e.width * e.height, 0);
    if (!in.read((char*)frame.data(), (std::streamsize)frame.size())) return false;
    // Hashed again, so a file damaged since it was kept is not shown as the expected picture.
    return frame_hash(frame.data(), frame.size()) == hash;
}

// Returns the names of the pictures that were written. error keeps only the last failure, and one
// failed picture does not stop the others.
std::vector<std::string> write_mismatch_pictures(const std::string& out_dir, const golden_entry& e,
                                                 const std::vector<uint8_t>& got, std::string& error) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    const std::string base = out_dir + "/" + golden_key(e);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& pixels, const uint8_t* palette) {
        std::string why;
        if (write_png(name.c_str(), pixels.data(), e.width, e.height, e.width, palette, false, &why))
            names.push_back(name);
        else
            error = why;
    };
    write(base + "-got.png", got, golden_palette());
    std::vector<uint8_t> expected;
    // An entry not blessed yet, or one whose expected frame was never kept, gets the "-got"
    // picture alone.
    if (e.known && find_golden_frame(out_dir, e, e.hash, expected)) {
        write(base + "-expected.png", expected, golden_palette());
        uint8_t diff_palette[768];
        // The arguments are evaluated before write runs, so difference_picture has filled
        // diff_palette by the time the PNG is made with it.
        write(base + "-diff.png", difference_picture(got, expected, golden_palette(), diff_palette), diff_palette);
    }
    return names;
}

// Goes by the three endings alone, so pictures of entries no longer in the table are removed too.
// The frames folder is not entered, and the kept frames stay.
void clear_mismatch_pictures(const std::string& out_dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    // With an error code, a folder that does not exist gives an empty loop instead of an
    // exception.
    for (const auto& f : std::filesystem::directory_iterator(out_dir, ec)) {
        const std::string name = f.path().filename().string();
        for (const char* end : {"-got.png", "-expected.png", "-diff.png"})
            if (name.size() > std::strlen(end) &&
                name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0)
                old.push_back(f.path());
    }
    // Removed only after the listing is done, since whether an iterator notices deletions made
    // under it is unspecified.
    for (const auto& p : old) std::filesystem::remove(p, ec);
}
