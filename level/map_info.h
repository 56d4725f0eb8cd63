// What the open WAD set says of its levels beyond their lumps: the UMAPINFO
// of the last file that has one, read once per set, and the sky each level
// shows.
#pragma once
#include <string>

// The level's readable name (UMAPINFO's levelname), "" when none is given.
std::string level_title(const char* marker);

// The sky as the games chose it by the level's name: E1 to E4 SKY1 to SKY4,
// MAP01 to MAP11 SKY1, MAP12 to MAP20 SKY2, MAP21 and later SKY3; SKY1 for
// any other name.
const char* classic_sky_of(const char* marker);

// The texture the level's sky shows: UMAPINFO's skytexture, else the
// classic choice, whichever the set defines first in that order; SKY1 when
// it defines neither. A skytexture that no file defines is reported.
std::string level_sky_name(const char* marker);

// Forgets the set's map information (with the set).
void map_info_reset();
