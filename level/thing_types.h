// Built-in knowledge of thing types: sprite name, full brightness, hanging.
#pragma once
#include <cstdint>

const char* thing_sprite_name(uint16_t type);  // null when the type has none
bool is_fullbright_type(uint16_t type);
bool is_hanging_type(uint16_t type);
// What a level designer calls the type; null when QAX does not know it.
const char* thing_type_name(uint16_t type);
// The radius of a thing that blocks (the player, a monster, a barrel, a
// solid decoration), in map units; 0 for one that does not (items, corpses,
// candles) or a type QAX does not know.
int thing_blocking_radius(uint16_t type);
