// The viewer's additions around the plain frame loop: sizes,
// fullscreen, the mouse, screenshots, levels, live reload, the hole
// highlight, the counter's visibility, and where the viewer stands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/goto_place.h"
#include "replay/walk_file.h"
#include "shell/wad_choice.h"

// Starts the additions on the level just loaded from loaded.
void viewer_start(const wad_choice& loaded);
// Before the frame is rendered: the mouse's motion since the last frame.
void viewer_before_frame();
// After the frame is rendered into frame (the frame memory), before it is
// shown: the pick's answer, the map or the hole flash, the crosshair and
// the message.
void viewer_after_render(uint8_t* frame);
// After the frame is shown and the keys read: the additions' keys, the
// title and the watch over the WAD files.
void viewer_after_frame();
void viewer_end();

// Plays a walk file on the files shown (any files with force), from its
// level as it loads and at its size. false with the reason.
bool viewer_play_walk(const std::string& path, bool force, std::string& why);
// W: starts or stops a recording.
void viewer_toggle_recording();

// Before a frame of a walk being played: its level or reload, its size,
// then its keys, mouse, switches and clock.
void viewer_play_frame(const walk_frame& f);

// --size native: while on, the frame has the window's own pixel size (at
// most MAX_FRAME_WIDTH by MAX_FRAME_HEIGHT, keeping its shape), followed at
// most once per 100 ms while the window is being resized. Sets it now.
void viewer_set_native(bool on);

// Threads composing a frame, as --threads gave (0: the default for the
// frame's size, chosen again when the size changes).
extern int viewer_threads;

// The view as qax-render's arguments: --view with the eye height, the
// horizon and both fields of view, and --size; they give the same frame.
std::string view_text();

// Puts the viewer where the target is best seen in the loaded level (as
// --goto); false with the reason when the level has no such element.
bool go_to_target(const goto_target& target, std::string& why);

// F12: the frame as a screenshot.
void viewer_screenshot();

// The levels of the list's last file, where levels are looked for.
std::vector<std::string> viewer_levels();
// The level as loaded, by its marker's name (also when none was asked for).
const std::string& viewer_level();
// The window's title as last set: the level (with its UMAPINFO name), the
// files and where the view stands.
const char* viewer_title();
// Loads another level of the set, as ] and [ do.
void viewer_load_level(const std::string& level);
// The files and level of the level shown.
const wad_choice& viewer_wads();
// Opens another WAD list (';'-separated, as DOOMWAD) on its first level.
// A list that fails to load leaves the level and the list as they were,
// with the reason in why; false then.
bool viewer_open_files(const std::string& list, std::string& why);
