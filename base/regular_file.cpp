// Regular files only, opened without waiting.
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Opens first, then asks fstat about the descriptor itself, so the file checked is the file
// returned even when the path is replaced in between.
int open_regular_file(const char* path, std::string& why, struct stat* seen) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        close(fd);
        return -1;
    }
    // Only the open had to avoid waiting; the caller gets a descriptor whose reads block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (seen) *seen = st;
    return fd;
}
