// qax-render: the viewer's loader and renderer without a window, for
// listing levels, reporting on them, screenshots, tests and benchmarks.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/loader.h"
#include "shell/error.h"
#include "shell/heap.h"
#include "tools/level_info.h"
#include "wad/wad.h"

namespace {

// Opens the WAD set as init would, for listing only.
bool open_for_listing() {
    try {
        const char* env_list = std::getenv("DOOMWAD");
        if (!env_list) env_list = "doom1.wad";
        size_t n = std::strlen(env_list) + 1;
        char* list = (char*)heap_alloc(n);
        if (!list) fatal_error("cannot malloc");
        std::memcpy(list, env_list, n);
        const char* level = std::getenv("WADLEVEL");
        open_wad_list(list, level ? level : list);
        return true;
    } catch (const recovery_jump&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"qax-render: load a DOOM-format level like the viewer and report on it or render it headless.\n"
                 "The WAD list and level come from DOOMWAD and WADLEVEL, as for the viewer."};
    std::string wad, level;
    bool list = false, info = false;
    app.add_option("--wad", wad, "WAD files separated by ';', last one searched first (sets DOOMWAD)");
    app.add_option("--level", level, "level marker name, e.g. E1M1 or MAP01 (sets WADLEVEL)");
    app.add_flag("--list", list, "print the level markers of the WAD set, one per line, in file order");
    app.add_flag("--info", info, "load the level and print its record and surface counts as one JSON object");
    CLI11_PARSE(app, argc, argv);

    if (!wad.empty()) setenv("DOOMWAD", wad.c_str(), 1);
    if (!level.empty()) setenv("WADLEVEL", level.c_str(), 1);

    if (list) {
        if (!open_for_listing()) {
            std::printf("cannot open the wad set.. see error.log\n");
            return 1;
        }
        std::fputs(level_markers_text().c_str(), stdout);
        return 0;
    }

    if (!init()) {
        std::printf("init failed.. see error.log\n");
        return 1;
    }
    if (info) {
        const char* name = std::getenv("WADLEVEL");
        std::printf("%s\n", level_info_json(name ? name : "").c_str());
    }
    return 0;
}
