// The viewer's keys, one table: each row names its keys, says in short
// (--help) and in full (the README's key table) what they do, and acts.
// The movement keys are taken by the controls, the fields of view, Tab
// and S by the frame driver, Escape by the main loop: their rows only
// tell of them.
#pragma once
#include <cstdint>
#include <string>

// When a row's keys act, between two frames, in this order.
enum class key_when : uint8_t {
    elsewhere,     // taken by the controls, the frame driver or the main loop
    also_in_play,  // on a press, also while a walk plays
    pressed,       // on a press, unless a walk plays
    held,          // every frame they are held, with the pressed ones
    after_keys,    // on a press, after the keys above (a load, which puts every key up)
    last,          // after everything: a recording starts from what the others changed
};

// A key that acts, with another that must be held with it (0: none).
struct key_trigger {
    uint8_t key, with;
};

struct key_row {
    const char* keys;   // as the help names them, e.g. "F11, Alt+Enter"
    const char* brief;  // a few words, for --help
    const char* help;   // in full, as the README's key table gives it
    key_when when;
    key_trigger triggers[2];  // key 0: none
    // Called with bit i set for each trigger i that acts this frame.
    void (*action)(unsigned fired);
};

extern const key_row key_table[];
extern const int key_table_rows;

// The keys for --help: one line a row, "  KEYS  BRIEF".
std::string key_help_text();
// The README's key table, in Markdown: the header, then one line a row.
std::string key_table_markdown();

// After each frame is shown and the keys read: which keys went down since
// the frame before.
void read_viewer_keys();
// The rows of that kind whose keys act now, in the table's order (held
// rows act with the pressed ones).
void act_on_keys(key_when when);
