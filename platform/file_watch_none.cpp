// Systems without word of files being written: the viewer looks at the
// files' sizes and times instead.
#include "platform/file_watch.h"

bool start_file_watch(const std::vector<std::string>&) { return false; }
bool take_file_news(std::vector<file_news>& news) {
    for (file_news& n : news) n = file_news::none;
    return true;
}
void stop_file_watch() {}
