// The viewer's key table and the pass over it between frames.
#include "viewer/key_table.h"

#include <cstdio>
#include <cstring>

#include "anim/level_clock.h"
#include "base/keys.h"
#include "platform/platform.h"
#include "shell/frame.h"
#include "viewer/check_steps.h"
#include "viewer/crosshair.h"
#include "viewer/flights.h"
#include "viewer/frame_size.h"
#include "viewer/messages.h"
#include "viewer/overlays.h"
#include "viewer/shown_level.h"
#include "viewer/walks.h"

namespace {

// The actions take the bits of the triggers that fired; this one ignores them, since F11 and
// Alt+Enter mean the same.
void toggle_fullscreen(unsigned) { set_fullscreen(!is_fullscreen()); }

void print_view(unsigned) {
    std::printf("%s\n", view_text().c_str());
    std::fflush(stdout);
}

// The level stands still (or goes on); the view still moves.
void toggle_time(unsigned) {
    level_frozen = !level_frozen;
    // The walk and the messages are given the state after the switch, so the flip above has to
    // come first.
    record_time(level_frozen);
    std::printf("qax: time %s\n", level_frozen ? "stopped" : "goes on");
    show_message(level_frozen ? "time stopped" : "time goes on");
    std::fflush(stdout);
    update_title(true);
}

void toggle_counter(unsigned) {
    show_fps = !show_fps;
    record_counter(show_fps);
}

void toggle_messages(unsigned) {
    messages_on = !messages_on;
    // Only switching on is announced: with the messages off there is nothing to show it on.
    if (messages_on) show_message("messages on");
}

// Each G reads the path again through start_flight, so a G during a flight begins it anew from its
// start.
void fly(unsigned) {
    // A walk keeps keys, not a flight's views.
    if (recording() || playing())
        show_message("no flight while a walk is recorded or played");
    else
        start_flight(viewer_level());
}

// Either Shift key turns the step round, read as it stands when the action runs. Before the
// findings are ready the press only sets the direction of the first step: J then shows the first
// finding, Shift+J the last.
void check_step(unsigned) {
    // A walk keeps keys, not the jumps to findings.
    if (recording() || playing())
        show_message("no jump to a finding while a walk is recorded or played");
    else
        step_check(key_down[KEY_LEFT_SHIFT] || key_down[KEY_RIGHT_SHIFT] ? -1 : 1);
}

// Bit 0 is the row's first trigger, ], and bit 1 its second, [. With both pressed in one frame
// fired is 3 and the two steps run in turn, forward and then back.
void steps_of_level(unsigned fired) {
    if (fired & 1) step_level(1);
    if (fired & 2) step_level(-1);
}

// Rows marked so have no action: act_on_keys skips them, and they are in the table for the help
// texts.
constexpr key_when ELSEWHERE = key_when::elsewhere;

}  // namespace

// Each row gives its keys as shown, the brief words for key_help_text and draw_key_help, the
// longer ones for key_table_markdown, the pass it acts in, up to two triggers and its action. The
// order of rows is that of the help, and of the actions within one pass. A trigger's second member
// is a key that must be down with it, or 0. A trigger's place sets its bit in fired, so swapping ]
// and [ would swap what they do.
const key_row key_table[] = {
    {"Up / Down",
     "move forward / backward",
     "move forward / backward",
     ELSEWHERE,
     {{KEY_UP, 0}, {KEY_DOWN, 0}},
     nullptr},
    {"Left / Right",
     "turn (Ctrl: strafe)",
     "turn (with Ctrl: strafe)",
     ELSEWHERE,
     {{KEY_LEFT, 0}, {KEY_RIGHT, 0}},
     nullptr},
    {"Left Shift",
     "run; X and Y widen",
     "doubles every step; makes X and Y widen the view",
     ELSEWHERE,
     {{KEY_LEFT_SHIFT, 0}},
     nullptr},
    {"PgUp / PgDn",
     "eye height",
     "raise / lower the eye (within the map's range, −32768 to 32767 units)",
     ELSEWHERE,
     {{KEY_PGUP, 0}, {KEY_PGDN, 0}},
     nullptr},
    {"Home / End",
     "horizon (look up or down)",
     "move the horizon up / down (look up or down)",
     ELSEWHERE,
     {{KEY_HOME, 0}, {KEY_END, 0}},
     nullptr},
    {"X / Y",
     "narrow the fields of view (Shift: widen)",
     "narrow the horizontal / vertical field of view (with Left Shift: widen)",
     ELSEWHERE,
     {{KEY_X, 0}, {KEY_Y, 0}},
     nullptr},
    {"R", "reset the fields of view", "reset the fields of view to 60° and 45°", ELSEWHERE, {{KEY_R, 0}}, nullptr},
    {"Tab, then S",
     "step through a frame",
     "step mode: watch the frame being painted, one thing per press of S",
     ELSEWHERE,
     {{KEY_TAB, 0}, {KEY_S, 0}},
     nullptr},
    {"Escape",
     "quit (first: hide the keys, end a walk)",
     "quit (closing the window does the same); with the key table shown (F1) it hides the table, and while a walk "
     "or a flight plays it ends that, first",
     ELSEWHERE,
     {{KEY_ESCAPE, 0}},
     nullptr},
    {"F1",
     "this key table (again, or Escape: hide it)",
     "show the keys over the frame, each with the few words `qax --help` gives it (never in a screenshot); F1 "
     "again or Escape hides them",
     key_when::also_in_play,
     {{KEY_F1, 0}},
     [](unsigned) { toggle_key_help(); }},
    {"F2",
     "frame size",
     "frame size: 320×200 → 640×400 → 800×600 → native (the window's pixels)",
     key_when::pressed,
     {{KEY_F2, 0}},
     [](unsigned) { cycle_frame_size(); }},
    {"F11, Alt+Enter",
     "fullscreen",
     "fullscreen on and off",
     key_when::also_in_play,
     {{KEY_F11, 0}, {KEY_ENTER, KEY_ALT}},
     toggle_fullscreen},
    {"F12",
     "screenshot",
     "screenshot: the frame as `qax-render` writes it, to `qax-LEVEL-NNNN.png` in the current directory (never "
     "over a file)",
     key_when::also_in_play,
     {{KEY_F12, 0}},
     [](unsigned) { viewer_screenshot(); }},
    {"P",
     "print the view",
     "print where you stand and how you look as `--view X,Y,DEG,EYE,HORIZON,FOVX,FOVY --size WxH`, which gives "
     "`qax-render` (and the viewer, and the page's address) the same frame",
     key_when::also_in_play,
     {{KEY_P, 0}},
     print_view},
    {"] / [",
     "next / previous level",
     "the next / previous level of the list's last file, from its player start",
     key_when::after_keys,
     {{KEY_RIGHT_BRACKET, 0}, {KEY_LEFT_BRACKET, 0}},
     steps_of_level},
    {"F5",
     "reload",
     "reload the level now, keeping the view",
     key_when::after_keys,
     {{KEY_F5, 0}},
     [](unsigned) { ask_reload(); }},
    {"H",
     "highlight holes",
     "flash every pixel that no surface wrote (missing textures)",
     key_when::pressed,
     {{KEY_H, 0}},
     [](unsigned) { toggle_hole_highlight(); }},
    {"T",
     "stop the level's time",
     "stop the level's time (movers, lights, scrolling lines, the things' animation) while you still move; again "
     "to go on",
     key_when::pressed,
     {{KEY_T, 0}},
     toggle_time},
    {"N",
     "map",
     "the map: the level from above, following you (walls red, floor steps brown, ceiling steps yellow, other "
     "two-sided lines grey, missing textures magenta, things green, you and your field of view white); the "
     "movement keys still move you, = and - zoom",
     key_when::pressed,
     {{KEY_N, 0}},
     [](unsigned) { toggle_map(); }},
    {"= / -",
     "zoom the map",
     "with the map shown, zoom in / out while held",
     key_when::held,
     {{KEY_EQUAL, 0}, {KEY_MINUS, 0}},
     [](unsigned fired) { zoom_map(fired & 1, fired & 2); }},
    {"C",
     "crosshair",
     "a small crosshair at the frame's middle (its centre pixel left as drawn)",
     key_when::pressed,
     {{KEY_C, 0}},
     [](unsigned) { crosshair_on = !crosshair_on; }},
    {"I",
     "say what is under the crosshair (or the free pointer)",
     "say what is under the crosshair while it is shown, else under the mouse pointer while the mouse is not captured "
     "(else at the frame's middle): a wall (line, "
     "side front/back, part upper/middle/lower, texture or \"missing\", offsets, special and tag, both sectors with "
     "heights, flats, light, special and tag), a floor or ceiling (its sector), the sky, a thing (number, type and "
     "name, place, angle, sprite frame and rotation, and its flags in words: easy, medium, hard, ambush, not in "
     "single player), or a hole (with the line and part whose missing or unknown "
     "texture, or the floor or ceiling whose unknown flat, let the eye through); on standard error, and in short "
     "on the frame",
     key_when::pressed,
     {{KEY_I, 0}},
     [](unsigned) { ask_pick(); }},
    {"O",
     "messages on the frame",
     "turn the messages on the frame off (and on again): for three seconds the bottom left says what a load or "
     "reload did, a screenshot's name, or that time stopped, and while the eye stands outside every sector, "
     "\"outside the map\"; they are never in screenshots",
     key_when::pressed,
     {{KEY_O, 0}},
     toggle_messages},
    {"F", "frame-rate counter", "hide / show the frame-rate counter", key_when::pressed, {{KEY_F, 0}}, toggle_counter},
    {"W",
     "record a walk (again: stop)",
     "start recording a walk to the first free `qax-LEVEL-NNNN.walk` in the current directory (never over a file); "
     "again to stop. The title says `recording NAME` meanwhile",
     key_when::last,
     {{KEY_W, 0}},
     [](unsigned) { viewer_toggle_recording(); }},
    {"K",
     "add the view to the level's flight path",
     "add where you stand and look as a keyframe of `qax-LEVEL.path` in the current directory (made when missing), "
     "timed after the last by the distance at 400 map units a second or the turn at 90° a second, whichever is "
     "longer, and at least 0.5 s; the file is written whole through a temporary file and a rename, so a K that "
     "fails (a full disk) leaves the path as it was",
     key_when::pressed,
     {{KEY_K, 0}},
     [](unsigned) { add_path_key(viewer_level(), display_width(), display_height()); }},
    {"J / Shift+J",
     "the level check's next / previous finding",
     "the level check's next / previous finding (as `qax-render --check` lists them): the view goes where its "
     "`--goto` puts it and the frame says what is wrong (`3/25 missing part: line 179 back lower: ...`, also on "
     "standard output with the `--goto`). The check is made when J is first pressed on a level, on a thread of its "
     "own, so the frames go on meanwhile; not while a walk is recorded or played",
     key_when::pressed,
     {{KEY_J, 0}},
     check_step},
    {"G",
     "fly the path",
     "fly `qax-LEVEL.path` from its start; at its end (or on Escape) the keyboard takes over",
     key_when::pressed,
     {{KEY_G, 0}},
     fly},
    {"mouse",
     "click to turn with it, M to let it go",
     "click to capture it: left and right turn, up and down move the horizon; M (or leaving the window) lets it "
     "go",
     key_when::pressed,
     {{KEY_M, 0}},
     [](unsigned) { release_mouse(); }},
};
// Counted from the table itself, so a new row reaches draw_key_help without a number to change.
const int key_table_rows = sizeof key_table / sizeof key_table[0];

namespace {

// The keys as the last read_viewer_keys saw them. Key codes in the table must stay below 128, the
// size of both arrays, as trigger_acts indexes by them.
uint8_t was_down[128];
// Set for one frame only, however long the key is held. The passes do not clear it, so all passes
// of a frame see the same presses.
bool went_down[128];  // since the frame before

// A press counts only in the frame the key goes down, with the companion key down by then: Alt
// then Enter switches fullscreen, Enter then Alt does not.
bool trigger_acts(const key_trigger& t, bool held) {
    // Key 0 marks an unused trigger, as in rows with a single key.
    if (t.key == 0 || (t.with && !key_down[t.with])) return false;
    return held ? key_down[t.key] != 0 : went_down[t.key];
}

}  // namespace

// Called once per frame, before the passes: a second call would find was_down up to date and clear
// the presses. It runs while a walk plays too, so a press whose pass is held back then is dropped,
// not acted on when the walk ends.
void read_viewer_keys() {
    for (int i = 0; i < 128; i++) {
        // Compared before was_down is overwritten: a key down for three reads gives true, false,
        // false.
        went_down[i] = key_down[i] && !was_down[i];
        was_down[i] = key_down[i];
    }
}

// viewer_after_frame calls this for also_in_play, pressed, after_keys and last in that order, so a
// row acts at the point in the frame its when names.
void act_on_keys(key_when when) {
    for (const key_row& row : key_table) {
        const bool held = row.when == key_when::held;
        // Held rows have no pass of their own and run in the pressed one.
        if (!row.action || (row.when != when && !(held && when == key_when::pressed))) continue;
        unsigned fired = 0;
        for (int i = 0; i < 2; i++)
            if (trigger_acts(row.triggers[i], held)) fired |= 1u << i;
        // One call for the row, not one per trigger: F11 and Alt+Enter in the same frame switch
        // fullscreen once, and = held with - gives zoom_map both flags.
        if (fired) row.action(fired);
    }
}

std::string key_help_text() {
    std::string text;
    for (const key_row& row : key_table) {
        char line[256];
        // Keys are padded to 16 columns, so the 14 of F11, Alt+Enter still leave the words lined
        // up. A line has to fit in 255 bytes with its newline, or snprintf cuts its end off.
        std::snprintf(line, sizeof line, "  %-16s %s\n", row.keys, row.brief);
        text += line;
    }
    return text;
}

std::string key_table_markdown() {
    std::string text = "| Key | Effect |\n|---|---|\n";
    // The texts go in as they are, so a row must hold no vertical bar of its own, which would
    // start another cell.
    for (const key_row& row : key_table) text += std::string("| ") + row.keys + " | " + row.help + " |\n";
    return text;
}
