// A fresh directory per test, and the fixture WAD pointed at by DOOMWAD.
#include "tests/test_env.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "level/records.h"
#include "level/thing_filter.h"
#include "shell/startup.h"
#include "surfaces/colormaps.h"
#include "tools/headless_run.h"

// Gives each test its own working directory and level choice. SetUp moves into a new temporary
// directory, use and choose fill wads, and load passes wads to the headless loader, so a choice
// must come before load. Log readers look in that same directory.
void level_test::SetUp() {
    char cwd[4096];
    old_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
    std::string tmpl = (std::filesystem::temp_directory_path() / "qax-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    wads = {};
}

// Leaves the directory before deleting it; the error_code keeps a failed removal from throwing.
void level_test::TearDown() {
    headless_reset();
    shown_things = {};
    if (chdir(old_cwd.c_str()) != 0) std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void level_test::use(const level_fixture& f) { use(f.wad(), f.marker); }

void level_test::use(const wad_builder& w, const std::string& level) {
    w.write(path("main.wad"));
    choose(path("main.wad"), level);
}

// Starts from an empty choice so nothing from an earlier call carries over.
void level_test::choose(const std::string& list, const std::string& level) {
    wads = {};
    wads.list = list;
    wads = choice_with_level(wads, level);
}

int level_test::load() { return headless_load(wads); }

std::string level_test::error_log() const { return read_file(path("error.log")); }

// Searches from the end, so with two entries "A" then "B" it returns "B", up to the end of the
// log.
std::string level_test::last_error() const {
    std::string log = error_log();
    const std::string mark = "\n---error---\n";
    size_t at = log.rfind(mark);
    return at == std::string::npos ? "" : log.substr(at + mark.size());
}

// A file that can't be opened reads as "", just like an empty one.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)b.data(), (std::streamsize)b.size());
}
