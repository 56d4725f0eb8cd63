// Which thing types are shown, with which sprite, lit how and hung where.
#include "level/thing_types.h"

namespace {

struct sprite_type {
    uint16_t type;
    const char* name;
};

const sprite_type sprite_types[] = {
    {1, "PLAY"},    {5, "BKEY"},    {6, "YKEY"},    {7, "SPID"},    {8, "BPAK"},    {9, "SPOS"},    {10, "PLAY"},
    {12, "PLAY"},   {13, "RKEY"},   {15, "PLAY"},   {16, "CYBR"},   {17, "CELP"},   {18, "POSS"},   {19, "SPOS"},
    {20, "TROO"},   {21, "SARG"},   {22, "HEAD"},   {24, "POL5"},   {25, "POL1"},   {26, "POL6"},   {27, "POL4"},
    {28, "POL2"},   {29, "POL3"},   {30, "COL1"},   {31, "COL2"},   {32, "COL3"},   {33, "COL4"},   {34, "CAND"},
    {35, "CBRA"},   {36, "COL5"},   {37, "COL6"},   {38, "RSKU"},   {39, "YSKU"},   {40, "BSKU"},   {41, "CEYE"},
    {42, "FSKU"},   {43, "TRE1"},   {44, "TBLU"},   {46, "TRED"},   {47, "SMIT"},   {48, "ELEC"},   {49, "GOR1"},
    {50, "GOR2"},   {51, "GOR3"},   {52, "GOR4"},   {53, "GOR5"},   {54, "TRE2"},   {55, "SMBT"},   {56, "SMGT"},
    {57, "SMRT"},   {59, "GOR2"},   {60, "GOR4"},   {61, "GOR3"},   {62, "GOR5"},   {63, "GOR1"},   {64, "VILE"},
    {65, "CPOS"},   {66, "SKEL"},   {67, "FATT"},   {68, "BSPI"},   {69, "BOS2"},   {70, "FCAN"},   {71, "PAIN"},
    {72, "KEEN"},   {73, "HDB1"},   {74, "HDB2"},   {75, "HDB3"},   {76, "HDB4"},   {77, "HDB5"},   {78, "HDB6"},
    {79, "POB1"},   {80, "POB2"},   {81, "BRS1"},   {82, "SGN2"},   {83, "MEGA"},   {84, "SSWV"},   {85, "TLMP"},
    {86, "TLP2"},   {88, "BBRN"},   {2001, "SHOT"}, {2002, "MGUN"}, {2003, "LAUN"}, {2004, "PLAS"}, {2005, "CSAW"},
    {2006, "BFUG"}, {2007, "CLIP"}, {2008, "SHEL"}, {2010, "ROCK"}, {2011, "STIM"}, {2012, "MEDI"}, {2013, "SOUL"},
    {2014, "BON1"}, {2015, "BON2"}, {2018, "ARM1"}, {2019, "ARM2"}, {2022, "PINV"}, {2023, "PSTR"}, {2025, "SUIT"},
    {2026, "PMAP"}, {2028, "COLU"}, {2035, "BAR1"}, {2045, "PVIS"}, {2046, "BROK"}, {2047, "CELL"}, {2048, "AMMO"},
    {2049, "SBOX"}, {3001, "TROO"}, {3002, "SARG"}, {3003, "BOSS"}, {3004, "POSS"}, {3005, "HEAD"}, {3006, "SKUL"},
};
static_assert(sizeof(sprite_types) / sizeof(sprite_types[0]) == 112);

const uint16_t fullbright_types[] = {5,  6,  13, 34, 35, 38, 39, 40,   41,   42,   44,   45,  46,
                                     55, 56, 57, 70, 83, 85, 86, 2013, 2022, 2023, 2028, 2045};
static_assert(sizeof(fullbright_types) / sizeof(fullbright_types[0]) == 25);

// The monsters, as they stand when a level starts: frames A and B, each
// this many tics; 0 holds frame A alone.
struct monster_type {
    uint16_t type;
    uint8_t stand_tics;
};
const monster_type monster_types[] = {
    {7, 10},     // spider mastermind
    {9, 10},     // shotgun guy
    {16, 10},    // cyberdemon
    {58, 10},    // spectre (no sprite: never drawn)
    {64, 10},    // arch-vile
    {65, 10},    // heavy weapon dude
    {66, 10},    // revenant
    {67, 15},    // mancubus
    {68, 10},    // arachnotron
    {69, 10},    // hell knight
    {71, 0},     // pain elemental
    {72, 0},     // commander keen
    {84, 10},    // wolfenstein ss
    {88, 0},     // boss brain
    {3001, 10},  // imp
    {3002, 10},  // demon
    {3003, 10},  // baron of hell
    {3004, 10},  // zombieman
    {3005, 0},   // cacodemon
    {3006, 10},  // lost soul
};

// The corpses placed as decoration, drawn still in one frame of their
// sprite ('A' for the pool of blood). The dead lost soul (23) shows
// nothing, as in the games.
struct corpse_type {
    uint16_t type;
    char frame;
};
const corpse_type corpse_types[] = {
    {10, 'W'},  // bloody mess (PLAY)
    {12, 'W'},  // bloody mess (PLAY)
    {15, 'N'},  // dead player (PLAY)
    {18, 'L'},  // dead zombieman (POSS)
    {19, 'L'},  // dead shotgun guy (SPOS)
    {20, 'M'},  // dead imp (TROO)
    {21, 'N'},  // dead demon (SARG)
    {22, 'L'},  // dead cacodemon (HEAD)
    {24, 'A'},  // pool of blood and flesh (POL5)
};

}  // namespace

thing_frames thing_frames_of(uint16_t type) {
    for (const corpse_type& c : corpse_types)
        if (c.type == type) return {frame_cycle::still, (uint8_t)(c.frame - 'A'), 0};
    // The player start shows the player standing.
    if (type == 1) return {frame_cycle::still, 0, 0};
    for (const monster_type& m : monster_types)
        if (m.type == type)
            return m.stand_tics ? thing_frames{frame_cycle::stand, 0, m.stand_tics}
                                : thing_frames{frame_cycle::still, 0, 0};
    return {frame_cycle::all, 0, 0};
}

const char* thing_sprite_name(uint16_t type) {
    for (const sprite_type& s : sprite_types)
        if (s.type == type) return s.name;
    return nullptr;
}

bool is_fullbright_type(uint16_t type) {
    for (uint16_t t : fullbright_types)
        if (t == type) return true;
    return false;
}

bool is_hanging_type(uint16_t type) {
    return (type >= 49 && type <= 53) || (type >= 59 && type <= 63) || (type >= 73 && type <= 78);
}
