// Loading another level, or the same level again, in place of the loaded
// one while the viewer runs: a load that fails brings the loaded level back
// as it was. And the watch over the WAD files that tells when to reload.
#pragma once
#include <cstdint>
#include <string>

#include "base/fixed.h"
#include "replay/view_state.h"
#include "shell/wad_choice.h"

// Set where no file of the set can change while the viewer runs (the
// browser's page writes each set under new names): the loaded files are then
// their own good copies, and a 30 MB set is not kept twice.
extern bool wad_files_never_change;

// Keeps the files of the loaded choice (the set open now, just loaded from
// disk) in memory, the parts of each that the load read, so that a failed
// load can bring this level back although the files changed. false with
// the reason when one cannot be read, or has been written since.
bool keep_good_copies(const wad_choice& loaded, std::string& why);
// Drops the kept files (at the end of the viewer).
void forget_good_copies();
// The bytes kept.
uint64_t good_copies_bytes();

// Loads the chosen level (checked as a named level when one is set) of the
// chosen set. With keep_view the viewer stays where it stands, else it
// starts at the level's player start. A load that fails puts back the
// level that was loaded, with its movers, offsets and view as they were,
// and gives the reason in why; false then. The frame driver's size and
// clock are kept either way.
bool swap_level(const wad_choice& next, bool keep_view, std::string& why);
// Set when neither the new level nor the copies of the old one loaded
// (the copies went missing): there is no level to show any more.
extern bool level_lost;

// Starts watching the files of the list as they are now: their sizes and
// times, and the system's word of their writes where it gives it.
void watch_wad_files(const wad_choice& wads);
// Called between frames: true once a file of the set has changed since the
// last watch_wad_files and then held still, 50 ms after the system said the
// change was finished (a close after writing or a rename into place, the
// file a whole WAD), else 500 ms after it was last seen to change (a map
// editor may write it in pieces); then the new state is taken as watched.
bool wad_files_changed(uint32_t now_ms);
