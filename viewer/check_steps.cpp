// The check's thread and the steps through its findings.
#include "viewer/check_steps.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/level_check.h"
#include "viewer/messages.h"
#include "viewer/shown_level.h"

namespace {

// The thread reads only its own copy of the level and writes only found;
// done tells the viewer's thread that found is whole.
std::thread worker;
std::atomic<bool> done;
check_input input;
std::vector<check_entry> found;

bool made;     // the findings are this level's
bool running;  // the thread is at work
int pending;   // the step asked for while it works
std::vector<check_entry> entries;
int at = -1;  // the finding shown

void show_entry() {
    if (entries.empty()) {
        show_message("the check finds nothing wrong with this level");
        std::printf("qax: the check finds nothing wrong with this level\n");
        std::fflush(stdout);
        return;
    }
    const check_entry& e = entries[(size_t)at];
    std::string why;
    go_to_target(e.target, why);
    const std::string text = std::to_string(at + 1) + "/" + std::to_string(entries.size()) + " " +
                             check_kind_name(e.kind) + ": " + e.element + ": " + e.message;
    show_message(text);
    std::printf("qax: %s (--goto '%s')\n", text.c_str(), goto_text(e.target).c_str());
    std::fflush(stdout);
}

void step(int direction) {
    const int n = (int)entries.size();
    if (n > 0) at = at < 0 ? (direction > 0 ? 0 : n - 1) : ((at + direction) % n + n) % n;
    show_entry();
}

void join() {
    if (worker.joinable()) worker.join();
    running = false;
}

}  // namespace

void step_check(int direction) {
    if (made) {
        step(direction);
        return;
    }
    pending = direction;
    if (running) return;
    // The copy is taken here, on the thread that changes the level.
    input = take_check_input();
    done = false;
    running = true;
    worker = std::thread([] {
        found = check_level(input);
        done = true;
    });
    show_message("checking the level...");
}

void follow_check() {
    if (!running || !done) return;
    join();
    entries = std::move(found);
    found.clear();
    // The movers are followed here: they move the level's own sectors.
    keep_parts_that_show(entries);
    made = true;
    at = -1;
    step(pending);
}

void forget_check() {
    join();
    made = false;
    entries.clear();
    found.clear();
    at = -1;
}
