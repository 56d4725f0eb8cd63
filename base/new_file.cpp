// The first free numbered name, taken atomically.
#include "base/new_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int create_numbered_file(const std::string& stem, const std::string& ending, std::string& name, std::string& why) {
    for (int n = 0; n <= 9999; n++) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string candidate = stem + number + ending;
        // Created here and only here: a file that exists is never touched.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (errno == EEXIST) continue;
        why = "cannot write '" + candidate + "': " + std::strerror(errno);
        return -1;
    }
    why = "cannot write '" + stem + "NNNN" + ending + "': all 10000 names are taken";
    return -1;
}
