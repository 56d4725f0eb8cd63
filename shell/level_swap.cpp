// Swapping the loaded level for another (or for itself, changed on disk)
// while the viewer runs, with the loaded level kept when the new one fails.
#include "shell/level_swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "anim/movers.h"
#include "base/error.h"
#include "level/records.h"
#include "render/view.h"
#include "shell/startup.h"

namespace {

std::string good_dir;            // copies of the set's files at the last good load
std::string good_list;           // DOOMWAD naming those copies, in the same order
std::string good_level;          // the level they held
bool good_level_set;

// What the watch compares of a file: whether it is there, its size and its
// time. The paths are taken once, when the watch starts; the states live in
// vectors of fixed length, so a look at the files allocates nothing.
struct file_state {
    bool exists;
    off_t size;
    timespec mtime;
    bool operator==(const file_state& o) const {
        return exists == o.exists && size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
std::vector<std::string> watched_paths;
std::vector<file_state> watched, seen, now_states;
bool change_seen;
uint32_t change_since;

void look_at_files(std::vector<file_state>& states) {
    for (size_t i = 0; i < watched_paths.size(); i++) {
        file_state s{false, 0, {}};
        struct stat st;
        if (stat(watched_paths[i].c_str(), &st) == 0) s = {true, st.st_size, st.st_mtim};
        states[i] = s;
    }
}

// Copies the files of DOOMWAD into the good folder (made at the first
// call); list names the copies in the same order.
bool copy_wad_files(std::string& list, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (good_dir.empty()) {
        std::string tmpl = (fs::temp_directory_path(ec) / "qax-good-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            why = "cannot make a folder for the level's copies";
            return false;
        }
        good_dir = tmpl;
    }
    const std::vector<std::string> files = wad_list_files();
    for (size_t i = 0; i < files.size(); i++) {
        const std::string copy = good_dir + "/" + std::to_string(i) + ".wad";
        // A file of the list that is not there stays missing in the copy.
        if (fs::exists(files[i], ec) &&
            !fs::copy_file(files[i], copy, fs::copy_options::overwrite_existing, ec)) {
            why = "cannot copy '" + files[i] + "': " + ec.message();
            return false;
        }
        if (!fs::exists(files[i], ec)) fs::remove(copy, ec);
        if (i) list += ';';
        list += copy;
    }
    return true;
}

void set_level_variable(const std::string& level, bool set) {
    if (set)
        setenv("WADLEVEL", level.c_str(), 1);
    else
        unsetenv("WADLEVEL");
}

// What the frames change in a loaded level: sector heights and lights (the
// movers), sidedef offsets and borrowed textures, the movers' directions.
struct level_state {
    std::vector<sector> sector_copy;
    std::vector<sidedef> side_copy;
    std::vector<uint16_t> directions;
};

level_state save_level_state() {
    level_state s;
    s.sector_copy.assign(sectors, sectors + num_sectors);
    s.side_copy.assign(sidedefs, sidedefs + num_sidedefs);
    for (const mover* m = mover_list; m; m = m->next) s.directions.push_back(m->direction);
    return s;
}

// The same files give the same records and movers in the same order.
void restore_level_state(const level_state& s) {
    if (s.sector_copy.size() == num_sectors) std::memcpy(sectors, s.sector_copy.data(), sizeof(sector) * num_sectors);
    if (s.side_copy.size() == num_sidedefs) std::memcpy(sidedefs, s.side_copy.data(), sizeof(sidedef) * num_sidedefs);
    size_t i = 0;
    for (mover* m = mover_list; m && i < s.directions.size(); m = m->next) m->direction = s.directions[i++];
}

}  // namespace

bool level_lost;
bool wad_files_fixed;

view_state save_view() { return {view_x, view_y, view_angle, eye_height, horizon_row, fov_x, fov_y}; }

void restore_view(const view_state& v) {
    view_x = v.x;
    view_y = v.y;
    view_angle = v.angle;
    eye_height = v.eye_height;
    horizon_row = v.horizon_row;
    fov_x = v.fov_x;
    fov_y = v.fov_y;
}

bool keep_good_copies(std::string& why) {
    std::string list;
    if (wad_files_fixed) {
        const char* given = std::getenv("DOOMWAD");
        list = given ? given : "doom1.wad";
    } else if (!copy_wad_files(list, why)) {
        return false;
    }
    good_list = list;
    const char* level = std::getenv("WADLEVEL");
    good_level_set = level != nullptr;
    good_level = level ? level : "";
    return true;
}

void forget_good_copies() {
    std::error_code ec;
    if (!good_dir.empty()) std::filesystem::remove_all(good_dir, ec);
    good_dir.clear();
    good_list.clear();
}

bool swap_level(const std::string& level, bool keep_view, std::string& why) {
    // Without copies a failed load could not bring the level back: the
    // loaded level is not given up.
    if (good_list.empty()) {
        why = "no copy of the loaded level to come back to, so it is kept";
        return false;
    }
    const view_state view = save_view();
    const level_state state = save_level_state();
    const char* env_level = std::getenv("WADLEVEL");
    const bool had_level = env_level != nullptr;
    const std::string old_level = env_level ? env_level : "";

    level_reset();
    set_level_variable(level, !level.empty());
    // A named level must be a level of the list's last file, as at start-up:
    // a reload whose level has gone fails like any other bad reload.
    if ((level.empty() || check_level_name(level.c_str())) && init()) {
        if (keep_view) restore_view(view);
        std::string copy_why;
        // Without copies a later failure cannot bring this level back; it
        // still loaded, so it is kept.
        if (!keep_good_copies(copy_why)) why = copy_why;
        return true;
    }
    why = last_error_message;
    // Back to the level that was loaded, from its copies.
    level_reset();
    const std::string user_list = std::getenv("DOOMWAD") ? std::getenv("DOOMWAD") : "";
    const bool had_list = std::getenv("DOOMWAD") != nullptr;
    set_level_variable(good_level, good_level_set);
    if (!good_list.empty()) setenv("DOOMWAD", good_list.c_str(), 1);
    const bool back = init() == 1;
    if (had_list)
        setenv("DOOMWAD", user_list.c_str(), 1);
    else
        unsetenv("DOOMWAD");
    set_level_variable(old_level, had_level);
    if (back) {
        restore_level_state(state);
        restore_view(view);
    } else {
        why += "; the level before it could not be loaded again: " + std::string(last_error_message);
        level_lost = true;
    }
    return false;
}

void watch_wad_files() {
    watched_paths = wad_list_files();
    watched.resize(watched_paths.size());
    now_states.resize(watched_paths.size());
    look_at_files(watched);
    seen = watched;
    change_seen = false;
}

bool wad_files_changed(uint32_t now_ms, uint32_t settle_ms) {
    look_at_files(now_states);
    if (!change_seen) {
        if (now_states == watched) return false;
        change_seen = true;
        change_since = now_ms;
        seen = now_states;
        return false;
    }
    if (!(now_states == seen)) {
        seen = now_states;
        change_since = now_ms;
        return false;
    }
    if ((uint32_t)(now_ms - change_since) < settle_ms) return false;
    watched = now_states;
    change_seen = false;
    return true;
}
