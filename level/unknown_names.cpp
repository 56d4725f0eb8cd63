// Reporting the names of a level that no file holds.
#include "level/unknown_names.h"

#include "base/error.h"
#include "level/records.h"
#include "level/thing_types.h"
#include "surfaces/flats.h"
#include "surfaces/textures.h"
#include "wad/wad.h"

namespace {

// Gathers the textures, flats and sprites a level uses that could not be found, and makes one
// report for each name with the records using it. Textures and flats are found by scanning the
// lines and sectors, but sprites come only from things noted beforehand, so noting must precede
// reporting. Each pass adds to the shared report list and sets its own count, and a reset empties
// all three stores for the next level.
std::vector<uint32_t> unseen_things;
unknown_name_counts counts;
std::vector<std::string> reports;

// Each key with the records that use it, in the order first met.
struct users {
    uint32_t key;
    std::vector<uint32_t> records;
};

void add_user(std::vector<users>& all, uint32_t key, uint32_t record) {
    for (users& u : all)
        if (u.key == key) {
            // Comparing with the last record is enough because callers pass record numbers in
            // rising order: a line with the same unknown texture on both sides is listed once.
            if (u.records.back() != record) u.records.push_back(record);
            return;
        }
    all.push_back({key, {record}});
}

// "lines 3, 7-9": rising numbers, runs joined.
std::string numbers_text(const char* one, const char* many, const std::vector<uint32_t>& n) {
    std::string text = n.size() == 1 ? one : many;
    for (size_t i = 0; i < n.size();) {
        size_t j = i;
        while (j + 1 < n.size() && n[j + 1] == n[j] + 1) j++;
        text += i ? ", " : " ";
        text += std::to_string(n[i]);
        if (j > i) text += '-' + std::to_string(n[j]);
        i = j + 1;
    }
    return text;
}

std::string of_level() { return std::string(" of ") + level_name_loaded() + " in '" + wad_file_name(level_slot) + "'"; }

void say(const std::string& text) {
    reports.push_back(text);
    report_problem(text);
}

void report_textures() {
    std::vector<users> found;
    for (uint32_t i = 0; i < num_linedefs; i++)
        for (uint16_t s : {linedefs[i].right_side, linedefs[i].left_side}) {
            if (s == NO_SIDE) continue;
            // The fields must already hold handles instead of names, since their first bytes are
            // read as such.
            for (const char* field : {sidedefs[s].upper_texture, sidedefs[s].lower_texture, sidedefs[s].middle_texture})
                if (texture_unknown(get_handle(field))) add_user(found, get_handle(field), i);
        }
    auto why = [](texture_handle h) {
        const std::string patch = unknown_texture_patch(h);
        return "unknown texture " + texture_name(h) + " (" +
               (patch.empty() ? "no file defines it" : "its patch " + patch + " is in no file") + "): ";
    };
    for (const users& u : found) say(why(u.key) + numbers_text("line", "lines", u.records) + of_level());
    bool sky_counted = false;
    for (const users& u : found) sky_counted = sky_counted || u.key == sky_texture;
    if (texture_unknown(sky_texture)) say(why(sky_texture) + "the sky" + of_level());
    // The sky always gets its own report but counts only if no side uses it: two unknown wall
    // textures, one also the sky, give three reports and a count of 2.
    counts.textures = (uint32_t)found.size() + (texture_unknown(sky_texture) && !sky_counted);
}

void report_flats() {
    std::vector<users> found;
    for (uint32_t i = 0; i < num_sectors; i++)
        for (const char* field : {sectors[i].floor_flat, sectors[i].ceiling_flat})
            if (flat_unknown(get_handle(field))) add_user(found, get_handle(field), i);
    for (const users& u : found)
        say("unknown flat " + flat_name(u.key) +
            " (no file holds it): " + numbers_text("sector", "sectors", u.records) + of_level());
    counts.flats = (uint32_t)found.size();
}

// By sprite name: the types that show it, and the things of those types.
void report_sprites() {
    std::vector<std::string> names;
    for (uint32_t t : unseen_things) {
        // A noted thing's type must have a sprite name, since a null pointer cannot become a
        // string.
        const std::string name = thing_sprite_name(things[t].type);
        bool known = false;
        for (const std::string& n : names) known = known || n == name;
        if (!known) names.push_back(name);
    }
    for (const std::string& name : names) {
        std::vector<uint16_t> types;
        std::vector<uint32_t> which;
        for (uint32_t t : unseen_things) {
            const uint16_t type = things[t].type;
            // This compares text, so types sharing a sprite meet in one report: 9 and 19 both show
            // SPOS.
            if (thing_sprite_name(type) != name) continue;
            which.push_back(t);
            bool listed = false;
            for (uint16_t k : types) listed = listed || k == type;
            if (!listed) types.push_back(type);
        }
        std::string type_text;
        for (uint16_t type : types) {
            const char* called = thing_type_name(type);
            type_text += (type_text.empty() ? "" : ", ") + std::string("type ") + std::to_string(type) +
                         (called ? std::string(" (") + called + ")" : "");
        }
        say("unknown sprite " + name + " (no file holds its lumps): " + type_text + ", " +
            numbers_text("thing", "things", which) + of_level() + ", not drawn");
    }
    counts.sprites = (uint32_t)names.size();
}

}  // namespace

void note_unseen_thing(uint32_t thing) { unseen_things.push_back(thing); }

// The noted things are kept and each count is overwritten, so a second call rebuilds the same list
// instead of doubling it, though every problem is reported again.
void report_unknown_names() {
    reports.clear();
    report_textures();
    report_flats();
    report_sprites();
}

const unknown_name_counts& unknown_names_found() { return counts; }
// The caller gets a reference to the live list, which the next report or reset empties.
const std::vector<std::string>& unknown_name_reports() { return reports; }

void unknown_names_reset() {
    unseen_things.clear();
    counts = {};
    reports.clear();
}
