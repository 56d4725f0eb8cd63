// Built-in knowledge of thing types: sprite name, full brightness, hanging.
#pragma once
#include <cstdint>

const char* thing_sprite_name(uint16_t type);  // null when the type has none
bool is_fullbright_type(uint16_t type);
bool is_hanging_type(uint16_t type);

// How a type's sprite frames show: all of them in turn (things that burn,
// glow or twitch), one frame held, or, for a monster standing as the games
// start it, frames A and B alternating every `tics` tics.
enum class frame_cycle : uint8_t { all, still, stand };
struct thing_frames {
    frame_cycle cycle;
    uint8_t frame;  // the held frame, 0 for A (still)
    uint8_t tics;   // tics a frame (stand)
};
thing_frames thing_frames_of(uint16_t type);
// What a level designer calls the type; null when QAX does not know it.
const char* thing_type_name(uint16_t type);
// The radius of a thing that blocks (the player, a monster, a barrel, a
// solid decoration), in map units; 0 for one that does not (items, corpses,
// candles) or a type QAX does not know.
int thing_blocking_radius(uint16_t type);
