// Swapping the loaded level for another (or for itself, changed on disk)
// while the viewer runs, with the loaded level kept when the new one fails.
#include "viewer/level_swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "base/error.h"
#include "level/records.h"
#include "render/view.h"
#include "shell/startup.h"
#include "wad/wad.h"

namespace {

// The set as it was at the last good load: the used part of each file, in
// memory, so that a failed load can bring that level back however the files
// have changed since, and however full the disk is. Empty while
// wad_files_never_change: the files themselves are the good set then.
std::vector<wad_snapshot> good_files;
wad_choice good_wads;  // the files and level of the good load
bool good_kept;        // whether there is a good set to come back to

// What the watch compares of a file: whether it is there, its size and its
// time. The paths are taken once, when the watch starts; the states live in
// vectors of fixed length, so a look at the files allocates nothing.
struct file_state {
    bool exists;
    off_t size;
    timespec mtime;
    bool operator==(const file_state& o) const {
        return exists == o.exists && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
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

// Every file of the list as it is now; false with the reason when one
// cannot be read (a missing one is kept as missing).
bool read_wad_files(const std::string& list, std::vector<wad_snapshot>& files, std::string& why) {
    const std::vector<std::string> names = wad_list_files(list);
    files.assign(names.size(), {});
    for (size_t i = 0; i < names.size(); i++)
        if (!read_wad_snapshot(names[i], files[i], why)) return false;
    return true;
}

}  // namespace

bool level_lost;
bool wad_files_never_change;

// The set just loaded becomes the good set: its files (moved, not copied:
// the loaded set may read them) and its choice.
void remember_good_set(std::vector<wad_snapshot>&& files, const wad_choice& wads) {
    good_files = std::move(files);
    good_wads = wads;
    good_kept = true;
}

bool keep_good_copies(const wad_choice& loaded, std::string& why) {
    std::vector<wad_snapshot> files;
    if (!wad_files_never_change && !read_wad_files(loaded.list, files, why)) return false;
    remember_good_set(std::move(files), loaded);
    return true;
}

void forget_good_copies() {
    good_files.clear();
    good_files.shrink_to_fit();
    good_wads = {};
    good_kept = false;
}

uint64_t good_copies_bytes() {
    uint64_t n = 0;
    for (const wad_snapshot& f : good_files) n += f.bytes.size();
    return n;
}

bool swap_level(const wad_choice& next, bool keep_view, std::string& why) {
    // Without a good set a failed load could not bring the level back: the
    // loaded level is not given up.
    if (!good_kept) {
        why = "no copy of the loaded level to come back to, so it is kept";
        return false;
    }
    // The new set is read whole before anything is given up, and the level
    // is loaded from exactly those bytes: a file that cannot be read leaves
    // the level untouched, and what loads is what is kept.
    std::vector<wad_snapshot> fresh;
    if (!wad_files_never_change && !read_wad_files(next.list, fresh, why)) return false;
    const view_state view = save_view();
    const level_state state = save_level_state();

    level_reset();
    wad_snapshots = wad_files_never_change ? nullptr : &fresh;
    // A named level must be a level of the list's last file, as at start-up:
    // a reload whose level has gone fails like any other bad reload.
    const bool loaded = (!next.level_set || next.level.empty() || check_level_name(next)) && init(next);
    wad_snapshots = nullptr;
    if (loaded) {
        if (keep_view) restore_view(view);
        remember_good_set(std::move(fresh), next);
        return true;
    }
    why = last_error_message;
    // Back to the level that was loaded, from the good set.
    level_reset();
    wad_snapshots = wad_files_never_change ? nullptr : &good_files;
    const bool back = init(good_wads) == 1;
    wad_snapshots = nullptr;
    if (back) {
        restore_level_state(state);
        restore_view(view);
    } else {
        why += "; the level before it could not be loaded again: " + std::string(last_error_message);
        level_lost = true;
    }
    return false;
}

void watch_wad_files(const wad_choice& wads) {
    watched_paths = wad_list_files(wads.list);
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
