// The level the viewer shows: its files and marker, the loads of another
// level, of the same again and of other files, what each load says, the
// window's title, and the walks played on it.
#pragma once
#include <string>
#include <vector>

#include "replay/walk_file.h"
#include "shell/goto_place.h"
#include "shell/wad_choice.h"

// Starts on the level just loaded from loaded.
void start_shown_level(const wad_choice& loaded);

// The levels of the list's last file, where levels are looked for.
std::vector<std::string> viewer_levels();
// The level as loaded, by its marker's name (also when none was asked for).
const std::string& viewer_level();
// The files and level of the level shown.
const wad_choice& viewer_wads();
// The window's title as last set: the level (with its UMAPINFO name), the
// files and where the view stands.
const char* viewer_title();
// The title follows the view, at most every 100 ms unless now.
void update_title(bool now);

// Loads another level of the set, as ] and [ do.
void viewer_load_level(const std::string& level);
// ] and [: the next or previous level of the list's last file, round at
// the ends.
void step_level(int direction);
// F5 asks for the level again, keeping the view; the load is made after
// the other keys, or when a file of the set has changed and settled.
void ask_reload();
void reload_if_asked_or_changed();
// Opens another WAD list (';'-separated, as DOOMWAD) on its first level.
// A list that fails to load leaves the level and the list as they were,
// with the reason in why; false then.
bool viewer_open_files(const std::string& list, std::string& why);

// Plays a walk file on the files shown (any files with force), from its
// level as it loads and at its size. false with the reason.
bool viewer_play_walk(const std::string& path, bool force, std::string& why);
// W: starts or stops a recording.
void viewer_toggle_recording();
// Before a frame of a walk being played: its level or reload, its size,
// then its keys, mouse, switches and clock.
void viewer_play_frame(const walk_frame& f);

// F12: the frame as a screenshot.
void viewer_screenshot();
// The view as qax-render's arguments: --view with the eye height, the
// horizon and both fields of view, and --size; they give the same frame.
std::string view_text();

// Puts the viewer where the target is best seen in the loaded level (as
// --goto); false with the reason when the level has no such element.
bool go_to_target(const goto_target& target, std::string& why);
