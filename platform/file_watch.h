// Word from the system of files being written, where it gives it (Linux's
// inotify): a file closed after writing, or renamed into its place, is
// finished, so the viewer can load it again at once rather than wait for it
// to stand still. Where the system says nothing (other systems, the
// browser, or a watch that cannot be set up), start_file_watch returns
// false and the viewer goes by the files' sizes and times alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class file_news : uint8_t {
    none,      // nothing happened to it
    written,   // written, created, removed or renamed away: maybe not whole yet
    finished,  // its last change was a close after writing or a rename into place
};

// Watches the files at these paths, in place of the files watched before;
// false when there is no such watch here.
bool start_file_watch(const std::vector<std::string>& paths);
// What happened to each watched file since the last call, by its last
// event, into news (one entry a path, as given to start_file_watch; no
// allocation). False when the system lost count (too many events, a folder
// gone): any file may then have changed.
bool take_file_news(std::vector<file_news>& news);
// Ends the watch.
void stop_file_watch();
