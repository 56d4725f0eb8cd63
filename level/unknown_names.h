// Names the level asks for that no file of the set holds: textures (or a
// patch of theirs), flats and sprites. The level loads without them: the
// surfaces are holes and the things are not drawn. Each name is reported
// once a load, with the lines, sectors or things that use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct unknown_name_counts {
    uint32_t textures = 0, flats = 0, sprites = 0;
};

// A thing left unseen because no file holds its sprite's lumps.
void note_unseen_thing(uint32_t thing);

// Once the level's names are resolved: every unknown name, on standard
// error and in error.log, and counted.
void report_unknown_names();
const unknown_name_counts& unknown_names_found();
// The last load's reports, one line per name, in the order reported.
const std::vector<std::string>& unknown_name_reports();

void unknown_names_reset();
