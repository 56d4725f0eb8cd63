// qax-golden: renders every frame of the golden table and either checks it
// or, with --bless, rewrites the table from what this build paints and
// prints which entries changed.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/golden.h"

namespace {

// The table's path has no default since --table is required; the two folders keep these values
// unless their options are given.
struct golden_options {
    std::string table_path, doom_dir = QAX_DOOM_DIR, out_dir = "golden";
    bool bless = false;
};

// Each entry of the table lands in exactly one of these counts. An entry that had no recorded
// result yet counts as changed.
struct golden_counts {
    unsigned same = 0, changed = 0, failed = 0, skipped = 0;
};

// The WADs of the table that are on this machine: blessing records them
// as they are now; checking skips the entries of a WAD that is not the one
// the table was made from.
std::vector<std::string> usable_wads(golden_table& table, const golden_options& o) {
    std::vector<std::string> usable;
    for (golden_wad& w : table.wads) {
        // Starts with the name alone; identify_wad fills in what the file on disk has, to be held
        // against the table's record.
        golden_wad here{w.name};
        if (!identify_wad(o.doom_dir + "/" + w.name + ".wad", here)) {
            std::printf("note: %s/%s.wad cannot be read: its frames are left as they are\n", o.doom_dir.c_str(),
                        w.name.c_str());
            continue;
        }
        // Either difference is enough: a file of the same size with another directory is another
        // WAD.
        if (here.size != w.size || here.directory_hash != w.directory_hash) {
            if (!o.bless) {
                std::printf("note: %s.wad differs from the table's (size %llu, not %llu): its frames are skipped\n",
                            w.name.c_str(), (unsigned long long)here.size, (unsigned long long)w.size);
                continue;
            }
            std::printf("wad %s: now size %llu, directory %016llx\n", w.name.c_str(), (unsigned long long)here.size,
                        (unsigned long long)here.directory_hash);
            // w refers into the table, so this replaces the record that write_golden_table later
            // saves.
            w = here;
        }
        usable.push_back(w.name);
    }
    return usable;
}

// One entry rendered and compared; a frame that differs is told (and, when
// checking, its pictures written), and the entry takes what was rendered.
void check_entry(golden_entry& e, const golden_options& o, std::vector<uint8_t>& frame, golden_counts& counts) {
    uint64_t hash = 0, holes = 0;
    std::string error;
    // A failed render leaves the entry untouched, so blessing keeps its old hash and hole count,
    // and the run still ends with status 1.
    if (!render_golden(e, o.doom_dir, frame, hash, holes, error)) {
        std::printf("FAILED %s: %s\n", golden_key(e).c_str(), error.c_str());
        counts.failed++;
        return;
    }
    // Comes before the comparison, so it is called for matching frames as well as for differing
    // ones.
    keep_golden_frame(o.out_dir, e, hash, frame);
    // Both values have to agree. An entry not yet known never matches, whatever its hash field
    // holds.
    if (e.known && e.hash == hash && e.holes == holes) {
        counts.same++;
        return;
    }
    counts.changed++;
    if (e.known)
        std::printf("%s %s: %016llx %llu holes -> %016llx %llu holes\n", o.bless ? "changed" : "DIFFERS",
                    golden_key(e).c_str(), (unsigned long long)e.hash, (unsigned long long)e.holes,
                    (unsigned long long)hash, (unsigned long long)holes);
    else
        std::printf("new %s: %016llx %llu holes\n", golden_key(e).c_str(), (unsigned long long)hash,
                    (unsigned long long)holes);
    // Done before the entry is overwritten below, so e still carries the table's values when the
    // pictures are made.
    if (!o.bless) {
        std::string why;
        for (const std::string& name : write_mismatch_pictures(o.out_dir, e, frame, why))
            std::printf("  wrote %s\n", name.c_str());
        if (!why.empty()) std::printf("  %s\n", why.c_str());
    }
    // The entry changes in memory in both modes, but only --bless writes the table back to its
    // file.
    e.known = true;
    e.hash = hash;
    e.holes = holes;
}

// The WADs are settled before any frame is rendered, because that step decides which entries are
// skipped and, when blessing, updates the table's WAD records.
int run(int argc, char** argv) {
    CLI::App app{"qax-golden: check the golden frames, or rewrite them from this build with --bless."};
    golden_options o;
    app.add_option("--table", o.table_path, "the golden table")->required();
    app.add_option("--doom-dir", o.doom_dir, "the folder of the Freedoom WAD files")->capture_default_str();
    app.add_option("--out", o.out_dir, "folder for the frames seen and the pictures of mismatches")
        ->capture_default_str();
    app.add_flag("--bless", o.bless, "rewrite the table from the frames this build renders");
    // This macro returns from run by itself when parsing stops, for a bad option or for --help,
    // with the status CLI11 gives.
    CLI11_PARSE(app, argc, argv);

    golden_table table;
    std::string error;
    if (!read_golden_table(o.table_path, table, error)) {
        std::fprintf(stderr, "qax-golden: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string> usable = usable_wads(table, o);
    clear_mismatch_pictures(o.out_dir);
    golden_counts counts;
    // One buffer is lent to every render, so its memory can be used again from frame to frame.
    std::vector<uint8_t> frame;
    for (golden_entry& e : table.entries) {
        // Entries of an unusable WAD are only counted. They stay in the table as read, so blessing
        // on a machine with some of the WADs does not lose the others' frames.
        if (std::find(usable.begin(), usable.end(), e.wad) == usable.end())
            counts.skipped++;
        else
            check_entry(e, o, frame, counts);
    }
    std::printf("%u frames the same, %u %s, %u failed, %u skipped\n", counts.same, counts.changed,
                o.bless ? "rewritten" : "differ", counts.failed, counts.skipped);
    // The table is written even when some entries failed; those go back with their earlier values.
    if (o.bless && !write_golden_table(o.table_path, table, error)) {
        std::fprintf(stderr, "qax-golden: %s\n", error.c_str());
        return 1;
    }
    // The conditional covers the whole || expression. Three changed frames and no failure give 1
    // when checking and 0 when blessing. Skipped entries do not count against the run, so a check
    // that skips everything ends with 0.
    return counts.failed || (!o.bless && counts.changed) ? 1 : 0;
}

}  // namespace

// Exceptions that leave run end here as a message and status 1, the same status as a mismatch.
int main(int argc, char** argv) {
    error_program = "qax-golden";
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qax-golden: %s\n", e.what());
        return 1;
    }
}
