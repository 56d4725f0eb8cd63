// A short line on the frame for a few seconds: what a reload did, the name
// of a screenshot, the level loaded, the time stopped. Fullscreen users
// see nothing of the terminal. The line is drawn into the frame just
// before it is shown and taken out again right after, so screenshots and
// the frame memory never hold it.
#pragma once
#include <cstdint>
#include <string>

// How long a message stays, in milliseconds.
constexpr uint32_t MESSAGE_MS = 3000;

// Shows text from now for MESSAGE_MS, wrapped to the frame's width (and
// cut only where the frame has no more rows for it).
void show_message(const std::string& text);
// The O key's switch: off, no message is drawn.
extern bool messages_on;
// Draws the message, if one is due, at the bottom left of the frame
// (width by height, rows stride bytes apart) in text and box colours,
// keeping what it covers.
void draw_message(uint8_t* frame, int width, int height, int stride, uint8_t text_colour, uint8_t box_colour);
// The message due now (drawn while the messages are on), "" when none is.
const std::string& message_now();
// Puts back what the last draw_message covered.
void erase_message(uint8_t* frame, int stride);
// No message, nothing kept (a new viewer).
void messages_reset();
