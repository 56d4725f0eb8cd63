// Reading a whole file.
#include "base/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/regular_file.h"

// Reads the file in pieces of up to 64 KiB through one descriptor, closed on each way out. The old
// text stays until the size check has passed; a later failure leaves in it the part read so far.
bool read_text_file(const std::string& path, std::string& text, std::string& error) {
    std::string why;
    const int fd = open_regular_file(path.c_str(), why);
    if (fd < 0) {
        error = "cannot open '" + path + "': " + why;
        return false;
    }
    const std::string too_large =
        "cannot read '" + path + "': it is larger than " + std::to_string(MAX_TEXT_FILE_BYTES >> 20) + " MiB";
    struct stat st;
    // Refuses a large file before reading any of it; when fstat fails, the bound in the loop still
    // holds.
    if (fstat(fd, &st) == 0 && (uint64_t)st.st_size > MAX_TEXT_FILE_BYTES) {
        close(fd);
        error = too_large;
        return false;
    }
    // A file that grows while it is read stops at the bound all the same.
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal came before any byte did: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        // Tested before appending, so text never outgrows the bound; exactly 64 MiB still passes.
        if (text.size() + (size_t)n > MAX_TEXT_FILE_BYTES) {
            close(fd);
            error = too_large;
            return false;
        }
        text.append(buffer, (size_t)n);
    }
    close(fd);
    return true;
}
