// What goes together on each program's command line.
#include "shell/option_pairs.h"

#include <algorithm>
#include <cstring>

const option_table render_option_table = {
    "qax-render",
    {"--wad",          "--level", "--list",   "--info",         "--map",       "--size",       "--frames",
     "--frame-ms",     "--view",  "--keys",   "--out",          "--out-every", "--rgb",        "--tour",
     "--steps",        "--bench", "--holes",  "--json",         "--hashes",    "--show-holes", "--no-fps",
     "--holes-report", "--pick",  "--frozen", "--freeze-after", "--threads",   "--play",       "--force",
     "--timedemo",     "--path",  "--video",  "--video-scale",  "--record",    "--skill",      "--multiplayer",
     "-iwad",          "-file",   "-warp",    "-skill",         "--goto"},
    {
        {"--list", {"--wad", "-iwad", "-file"}},
        // A walk has its own level, size, view, clock, keys and things; its
        // counter may be left out of every frame.
        {"--play",
         {"--wad", "-iwad", "-file", "--force", "--timedemo", "--out", "--out-every", "--rgb", "--hashes", "--json",
          "--video", "--video-scale", "--threads", "--no-fps"}},
        // A flight has its own view and clock.
        {"--path",
         {"--wad", "-iwad", "-file", "--level", "-warp", "--skill", "-skill", "--multiplayer", "--size", "--threads",
          "--no-fps", "--out", "--out-every", "--rgb", "--hashes", "--video", "--video-scale"}},
        {"--info", {"--wad", "-iwad", "-file", "--level", "-warp", "--skill", "-skill", "--multiplayer"}},
        {"--map",
         {"--wad", "-iwad", "-file", "--level", "-warp", "--skill", "-skill", "--multiplayer", "--size", "--view",
          "--goto", "--rgb"}},
        // The check measures the missing parts in frames of its own.
        {"--check",
         {"--wad", "-iwad", "-file", "--level", "-warp", "--skill", "-skill", "--multiplayer", "--size", "--frame-ms",
          "--json", "--threads"}},
    },
    {
        // The editor's arguments name what --wad, --level and --skill do.
        {"-iwad", false, {"--wad"}},
        {"-file", false, {"--wad"}},
        {"-warp", false, {"--level"}},
        {"-skill", false, {"--skill"}},
        {"--freeze-after", false, {"--frozen"}},
        // Both place the view.
        {"--goto", false, {"--view"}},
        // A tour places the view itself, frame by frame, with no key held.
        {"--view", false, {"--tour"}},
        {"--goto", false, {"--tour"}},
        {"--keys", false, {"--tour"}},
        {"--frames", false, {"--tour"}},
        {"--steps", false, {"--tour"}},
        {"--record", false, {"--tour"}},
        // The report's pictures are its worst frames, holes painted.
        {"--out-every", false, {"--holes-report"}},
        {"--show-holes", false, {"--holes-report"}},
        {"--force", true, {"--play"}},
        {"--timedemo", true, {"--play"}},
        {"--video", true, {"--play", "--path"}},
        {"--video-scale", true, {"--video"}},
        {"--out-every", true, {"--out"}},
        {"--show-holes", true, {"--out"}},
        {"--rgb", true, {"--out", "--map"}},
        // The step pictures are taken while Tab is held.
        {"--steps", true, {"--keys"}},
    },
};

const option_table viewer_option_table = {
    "qax",
    {"--wad", "--level", "--size", "--fullscreen", "--view", "--threads", "--record", "--play", "--force", "--skill",
     "--multiplayer", "-iwad", "-file", "-warp", "-skill", "--goto"},
    {
        // A walk has its own level, size, view and things, and turns the
        // view itself.
        {"--play", {"--wad", "-iwad", "-file", "--fullscreen", "--threads", "--force"}},
    },
    {
        {"-iwad", false, {"--wad"}},
        {"-file", false, {"--wad"}},
        {"-warp", false, {"--level"}},
        {"-skill", false, {"--skill"}},
        {"--goto", false, {"--view"}},
        {"--force", true, {"--play"}},
    },
};

namespace {

bool listed(const std::vector<const char*>& names, const char* name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, name) == 0; });
}

// Whether the option chooses a kind of run that wins over the kind at k.
bool wins_over(const option_table& t, const char* option, size_t k) {
    for (size_t i = 0; i < k; i++)
        if (std::strcmp(t.kinds[i].option, option) == 0) return true;
    return false;
}

}  // namespace

std::vector<option_conflict> option_conflicts(const option_table& table) {
    std::vector<option_conflict> out;
    for (size_t k = 0; k < table.kinds.size(); k++) {
        const run_kind& kind = table.kinds[k];
        for (const char* o : table.options)
            if (std::strcmp(o, kind.option) != 0 && !listed(kind.with, o) && !wins_over(table, o, k))
                out.push_back({o, false, {kind.option}});
    }
    for (const option_rule& r : table.rules)
        out.push_back({r.option, r.needs, std::vector<std::string>(r.others.begin(), r.others.end())});
    return out;
}

std::string conflict_message(const option_conflict& c) {
    std::string others;
    for (size_t i = 0; i < c.others.size(); i++)
        others += (i == 0 ? "" : i + 1 == c.others.size() ? " or " : ", ") + c.others[i];
    return c.option + " has no effect " + (c.needs ? "without " : "with ") + others;
}

bool options_go_together(const option_table& table, const std::function<bool(const char*)>& given, std::string& error) {
    for (const option_conflict& c : option_conflicts(table)) {
        if (!given(c.option.c_str())) continue;
        const bool with_one =
            std::any_of(c.others.begin(), c.others.end(), [&](const std::string& o) { return given(o.c_str()); });
        if (c.needs != with_one) {
            error = conflict_message(c);
            return false;
        }
    }
    return true;
}
