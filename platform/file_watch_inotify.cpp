// Word of files being written on Linux, through inotify. The watch is on
// each file's folder, by name, so that a file renamed into its place (as
// many editors save) is seen as well as one written where it stands; a
// name that is a symbolic link is watched where it points too.
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_watch.h"

namespace {

struct watched_name {
    int folder;        // the folder's watch
    std::string name;  // the file's name in it
    size_t path;       // which of the paths it is
};

int watch_fd = -1;
std::vector<std::string> watch_paths;
std::vector<watched_name> names;

constexpr uint32_t EVENTS = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                            IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Watches the folder of path for the file's name.
void watch_name(const std::string& path, size_t index) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int wd = inotify_add_watch(watch_fd, folder.c_str(), EVENTS);
    if (wd >= 0) names.push_back({wd, name, index});
}

// The news an event brings of a file: a close after writing, a rename
// into place or a change of times finishes a change; anything else may be
// one piece of it.
file_news news_of(uint32_t mask) {
    return mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB) ? file_news::finished : file_news::written;
}

}  // namespace

bool start_file_watch(const std::vector<std::string>& paths) {
    // The same files: the watch goes on, with the events it has queued.
    if (watch_fd >= 0 && paths == watch_paths) return true;
    stop_file_watch();
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) return false;
    watch_paths = paths;
    for (size_t i = 0; i < paths.size(); i++) {
        watch_name(paths[i], i);
        char real[PATH_MAX];
        if (realpath(paths[i].c_str(), real) && paths[i] != real) watch_name(real, i);
    }
    if (names.empty()) {
        stop_file_watch();
        return false;
    }
    return true;
}

bool take_file_news(std::vector<file_news>& news) {
    for (file_news& n : news) n = file_news::none;
    if (watch_fd < 0) return true;
    bool whole = true;
    alignas(inotify_event) static char buffer[16384];
    for (;;) {
        const ssize_t n = read(watch_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const inotify_event* e = (const inotify_event*)(buffer + at);
            at += (ssize_t)(sizeof(inotify_event) + e->len);
            if (e->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) whole = false;
            if (!e->len) continue;
            for (const watched_name& w : names)
                if (w.folder == e->wd && std::strcmp(w.name.c_str(), e->name) == 0 && w.path < news.size())
                    news[w.path] = news_of(e->mask);
        }
    }
    return whole;
}

void stop_file_watch() {
    if (watch_fd >= 0) close(watch_fd);
    watch_fd = -1;
    watch_paths.clear();
    names.clear();
}
