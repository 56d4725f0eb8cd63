// The first free numbered name, taken atomically.
#include "base/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

bool write_all(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += (size_t)n;
    }
    return true;
}

// Puts the whole temporary file under its name: over what is there, or
// only where nothing is (a link fails on a name that exists; a file system
// without links takes a rename once the name is seen free).
bool put_in_place(const std::string& temporary, const std::string& path, bool replace) {
    if (replace) return rename(temporary.c_str(), path.c_str()) == 0;
    if (link(temporary.c_str(), path.c_str()) == 0) {
        unlink(temporary.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    if (access(path.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

bool write_whole_file(const std::string& path, const std::string& text, bool replace, std::string& why) {
    const size_t slash = path.rfind('/');
    std::string temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qax-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        why = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    bool ok = write_all(fd, text) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && !put_in_place(temporary, path, replace)) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        why = "cannot write '" + path + "': " + std::strerror(saved);
    }
    return ok;
}
