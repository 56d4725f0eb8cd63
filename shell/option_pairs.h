// Options that do nothing beside others: each program's table of what goes
// together, and the one check that refuses a command line holding a pair
// that does not (status 2, a message naming both).
#pragma once
#include <functional>
#include <string>
#include <vector>

// A way a run can go, chosen by its option (--play, --list...), and the
// other options that have an effect in it.
struct run_kind {
    const char* option;
    std::vector<const char*> with;
};

// Between two options of one kind of run: option does nothing beside
// other, or (needs) nothing without one of others.
struct option_rule {
    const char* option;
    bool needs;
    std::vector<const char*> others;
};

struct option_table {
    const char* program;
    std::vector<const char*> options;  // every option the program takes
    std::vector<run_kind> kinds;       // the earlier wins where two are given
    std::vector<option_rule> rules;    // checked after the kinds, in order
};

// One pair that does not go together.
struct option_conflict {
    std::string option;               // the option that has no effect
    bool needs;                       // without others / with others[0]
    std::vector<std::string> others;  // the options it is paired with
};

extern const option_table render_option_table;  // qax-render
extern const option_table viewer_option_table;  // qax

// Every pair of the table that does not go together: an option beside a
// kind of run it has no part in (a kind that wins over another counts as
// one of those), then the rules.
std::vector<option_conflict> option_conflicts(const option_table& table);
// "--level has no effect with --play", "--video has no effect without
// --play or --path".
std::string conflict_message(const option_conflict& c);
// The first conflict among the options given (given(name) says whether
// one was), as its message in error; false when there is one.
bool options_go_together(const option_table& table, const std::function<bool(const char*)>& given, std::string& error);
