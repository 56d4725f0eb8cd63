// Swapping the loaded level for another (or for itself, changed on disk)
// while the viewer runs, with the loaded level kept when the new one fails.
#include "viewer/level_swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "anim/level_state.h"
#include "anim/movers.h"
#include "base/error.h"
#include "level/records.h"
#include "platform/file_watch.h"
#include "render/view.h"
#include "shell/startup.h"
#include "wad/wad.h"

namespace {

// A change that the system says is finished (a close after writing, a
// rename into place) is loaded once this long has passed without another.
constexpr uint32_t FINISHED_SETTLE_MS = 50;
// Anything else (no word from the system, a file still open for writing,
// or one whose directory is not whole yet) must stand still this long.
constexpr uint32_t SETTLE_MS = 500;
// How often the files' sizes and times are looked at.
constexpr uint32_t LOOK_EVERY_MS = 100;

// The set as it was at the last good load: the parts of each file that it
// read, in memory, so that a failed load can bring that level back however
// the files have changed since, and however full the disk is. Empty while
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
uint32_t change_since, last_look;
// The system's word, where it gives it: what each file's last event was
// since the change began, and whether it was written since the last load
// (its kept parts are then read again whatever its times say).
bool events_on;
std::vector<file_news> news, latest;
std::vector<uint8_t> written_since_load;
// Whether the files whose change finished were whole WADs when last asked,
// for the change that began at change_since.
bool whole_asked, whole_then;

void look_at_files(std::vector<file_state>& states) {
    for (size_t i = 0; i < watched_paths.size(); i++) {
        file_state s{false, 0, {}};
        struct stat st;
        if (stat(watched_paths[i].c_str(), &st) == 0) s = {true, st.st_size, st.st_mtim};
        states[i] = s;
    }
}

// The snapshot of the good set for a path, when the watch has not seen it
// written since the good load: a file that still has its identity then
// keeps its parts.
const wad_snapshot* good_copy_of(const std::string& path) {
    for (size_t i = 0; i < watched_paths.size(); i++)
        if (watched_paths[i] == path && written_since_load[i]) return nullptr;
    const std::vector<std::string> names = wad_list_files(good_wads.list);
    for (size_t i = 0; i < names.size() && i < good_files.size(); i++)
        if (names[i] == path) return &good_files[i];
    return nullptr;
}

// Every file of the list opened as a new snapshot, sharing the good set's
// parts of the files that have not changed; false with the reason when one
// cannot be read (a missing one is kept as missing).
bool open_wad_files(const std::string& list, std::vector<wad_snapshot>& files, std::string& why) {
    const std::vector<std::string> names = wad_list_files(list);
    files.clear();
    files.resize(names.size());
    for (size_t i = 0; i < names.size(); i++)
        if (!open_snapshot(names[i], files[i], good_kept ? good_copy_of(names[i]) : nullptr, why)) return false;
    return true;
}

// Whether every file of the list was one state of itself while the load
// read it.
bool files_held_still(const std::string& list, const std::vector<wad_snapshot>& files, std::string& why) {
    const std::vector<std::string> names = wad_list_files(list);
    for (size_t i = 0; i < names.size() && i < files.size(); i++)
        if (!snapshot_unchanged(files[i], names[i], why)) return false;
    return true;
}

void finish_all(std::vector<wad_snapshot>& files, bool drop_unused) {
    for (wad_snapshot& f : files) finish_snapshot(f, drop_unused);
}

}  // namespace

bool level_lost;
bool wad_files_never_change;

// The set just loaded becomes the good set: its snapshots (moved, not
// copied: the loaded set reads through them) and its choice.
void remember_good_set(std::vector<wad_snapshot>&& files, const wad_choice& wads) {
    good_files = std::move(files);
    good_wads = wads;
    good_kept = true;
}

bool keep_good_copies(const wad_choice& loaded, std::string& why) {
    std::vector<wad_snapshot> files;
    if (!wad_files_never_change) {
        files.resize(wad_list_files(loaded.list).size());
        for (size_t i = 0; i < files.size() && i < MAX_WADS; i++) {
            if (!wad_set[i].open) {
                files[i].why = std::strerror(ENOENT);
                continue;
            }
            if (!snapshot_of_open_file((int)i, files[i], why)) return false;
        }
    }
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
    for (const wad_snapshot& f : good_files) n += snapshot_bytes(f);
    return n;
}

bool swap_level(const wad_choice& next, bool keep_view, std::string& why) {
    // Without a good set a failed load could not bring the level back: the
    // loaded level is not given up.
    if (!good_kept) {
        why = "no copy of the loaded level to come back to, so it is kept";
        return false;
    }
    // Every file is opened before anything is given up, and the level is
    // loaded from those files as they stood: a file that cannot be read
    // leaves the level untouched, and what loads is what is kept. A file
    // that has not changed since the good load is not read again.
    std::vector<wad_snapshot> fresh;
    if (!wad_files_never_change && !open_wad_files(next.list, fresh, why)) return false;
    const view_state view = save_view();
    const level_changes changes = changes_since_load();

    level_reset();
    wad_snapshots = wad_files_never_change ? nullptr : &fresh;
    // A named level must be a level of the list's last file, as at start-up:
    // a reload whose level has gone fails like any other bad reload.
    bool loaded = (!next.level_set || next.level.empty() || check_level_name(next)) && load_level_set(next);
    wad_snapshots = nullptr;
    if (!loaded) why = last_error_message;
    // A file written while it was read gave no one state of itself.
    if (loaded && !files_held_still(next.list, fresh, why)) loaded = false;
    finish_all(fresh, loaded);
    if (loaded) {
        if (keep_view) restore_view(view);
        remember_good_set(std::move(fresh), next);
        return true;
    }
    // Back to the level that was loaded, from the good set.
    level_reset();
    fresh.clear();
    wad_snapshots = wad_files_never_change ? nullptr : &good_files;
    const bool back = load_level_set(good_wads);
    wad_snapshots = nullptr;
    finish_all(good_files, back);
    std::string unfit;
    if (back) {
        // The same files give the same records and movers in the same
        // order: the changes fit.
        apply_changes(changes, unfit);
        restore_view(view);
    } else {
        why += "; the level before it could not be loaded again: " + std::string(last_error_message);
        level_lost = true;
    }
    return false;
}

void watch_wad_files(const wad_choice& wads) {
    watched_paths = wad_list_files(wads.list);
    const size_t n = watched_paths.size();
    watched.resize(n);
    now_states.resize(n);
    look_at_files(watched);
    seen = watched;
    change_seen = false;
    whole_asked = false;
    news.assign(n, file_news::none);
    latest.assign(n, file_news::none);
    written_since_load.assign(n, 0);
    events_on = !wad_files_never_change && start_file_watch(watched_paths);
}

namespace {

// Takes the system's word: true when any watched file had an event.
bool take_events() {
    if (!events_on) return false;
    bool any = false;
    const bool counted = take_file_news(news);
    for (size_t i = 0; i < news.size(); i++) {
        const file_news n = counted ? news[i] : file_news::written;
        if (n == file_news::none) continue;
        latest[i] = n;
        written_since_load[i] = 1;
        any = true;
    }
    return any;
}

// Whether the change under way is finished by the system's word: every
// file that changed had a last event that finished it, and each of them is
// a whole WAD (a file written in pieces, closed between them, is not yet).
bool change_finished() {
    if (!events_on) return false;
    for (size_t i = 0; i < latest.size(); i++) {
        if (latest[i] == file_news::written) return false;
        if (latest[i] == file_news::none && !(now_states[i] == watched[i])) return false;
    }
    if (!whole_asked) {
        whole_asked = true;
        whole_then = true;
        for (size_t i = 0; i < latest.size(); i++)
            if (latest[i] == file_news::finished && now_states[i].exists && !wad_file_whole(watched_paths[i]))
                whole_then = false;
    }
    return whole_then;
}

}  // namespace

bool wad_files_changed(uint32_t now_ms) {
    const bool events = take_events();
    if (events || (uint32_t)(now_ms - last_look) >= LOOK_EVERY_MS) {
        last_look = now_ms;
        look_at_files(now_states);
        if (events || !(now_states == seen)) {
            change_seen = true;
            change_since = now_ms;
            seen = now_states;
            whole_asked = false;
        }
    }
    if (!change_seen) return false;
    const uint32_t quiet = now_ms - change_since;
    if (quiet < FINISHED_SETTLE_MS || (quiet < SETTLE_MS && !change_finished())) return false;
    look_at_files(watched);
    seen = watched;
    change_seen = false;
    std::fill(latest.begin(), latest.end(), file_news::none);
    return true;
}
