// qax-golden: renders every frame of the golden table and either checks it
// or, with --bless, rewrites the table from what this build paints and
// prints which entries changed.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/golden.h"

namespace {

int run(int argc, char** argv) {
    CLI::App app{"qax-golden: check the golden frames, or rewrite them from this build with --bless."};
    std::string table_path, doom_dir = QAX_DOOM_DIR, out_dir = "golden";
    bool bless = false;
    app.add_option("--table", table_path, "the golden table")->required();
    app.add_option("--doom-dir", doom_dir, "the folder of the Freedoom WAD files")->capture_default_str();
    app.add_option("--out", out_dir, "folder for the frames seen and the pictures of mismatches")->capture_default_str();
    app.add_flag("--bless", bless, "rewrite the table from the frames this build renders");
    CLI11_PARSE(app, argc, argv);

    golden_table table;
    std::string error;
    if (!read_golden_table(table_path, table, error)) {
        std::fprintf(stderr, "qax-golden: %s\n", error.c_str());
        return 1;
    }
    // The WADs on this machine: blessing records them; checking skips the
    // entries of a WAD that is not the one the table was made from.
    std::vector<std::string> usable;
    for (golden_wad& w : table.wads) {
        golden_wad here{w.name};
        if (!identify_wad(doom_dir + "/" + w.name + ".wad", here)) {
            std::printf("note: %s/%s.wad cannot be read: its frames are left as they are\n", doom_dir.c_str(),
                        w.name.c_str());
            continue;
        }
        if (here.size != w.size || here.directory_hash != w.directory_hash) {
            if (!bless) {
                std::printf("note: %s.wad differs from the table's (size %llu, not %llu): its frames are skipped\n",
                            w.name.c_str(), (unsigned long long)here.size, (unsigned long long)w.size);
                continue;
            }
            std::printf("wad %s: now size %llu, directory %016llx\n", w.name.c_str(), (unsigned long long)here.size,
                        (unsigned long long)here.directory_hash);
            w = here;
        }
        usable.push_back(w.name);
    }
    auto is_usable = [&](const std::string& wad) {
        for (const std::string& u : usable)
            if (u == wad) return true;
        return false;
    };

    clear_mismatch_pictures(out_dir);
    unsigned same = 0, changed = 0, failed = 0, skipped = 0;
    std::vector<uint8_t> frame;
    for (golden_entry& e : table.entries) {
        if (!is_usable(e.wad)) {
            skipped++;
            continue;
        }
        uint64_t hash = 0, holes = 0;
        if (!render_golden(e, doom_dir, frame, hash, holes, error)) {
            std::printf("FAILED %s: %s\n", golden_key(e).c_str(), error.c_str());
            failed++;
            continue;
        }
        keep_golden_frame(out_dir, e, hash, frame);
        if (e.known && e.hash == hash && e.holes == holes) {
            same++;
            continue;
        }
        changed++;
        if (e.known)
            std::printf("%s %s: %016llx %llu holes -> %016llx %llu holes\n", bless ? "changed" : "DIFFERS",
                        golden_key(e).c_str(), (unsigned long long)e.hash, (unsigned long long)e.holes,
                        (unsigned long long)hash, (unsigned long long)holes);
        else
            std::printf("new %s: %016llx %llu holes\n", golden_key(e).c_str(), (unsigned long long)hash,
                        (unsigned long long)holes);
        if (!bless) {
            std::string why;
            for (const std::string& name : write_mismatch_pictures(out_dir, e, frame, why))
                std::printf("  wrote %s\n", name.c_str());
            if (!why.empty()) std::printf("  %s\n", why.c_str());
        }
        e.known = true;
        e.hash = hash;
        e.holes = holes;
    }
    std::printf("%u frames the same, %u %s, %u failed, %u skipped\n", same, changed, bless ? "rewritten" : "differ",
                failed, skipped);
    if (bless && !write_golden_table(table_path, table, error)) {
        std::fprintf(stderr, "qax-golden: %s\n", error.c_str());
        return 1;
    }
    return failed || (!bless && changed) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    error_program = "qax-golden";
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax-golden: %s\n", e.what());
        return 1;
    }
}
