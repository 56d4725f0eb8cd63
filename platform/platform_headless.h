// Controls of the headless platform layer, for the tools and tests.
#pragma once
#include <cstdint>
#include <string>

extern uint32_t headless_clock;  // what clock_ms returns
// When not empty, each step-mode partial frame is written as a PNG named by
// this pattern (printf-style, with the step number).
extern std::string headless_steps_pattern;
extern uint32_t headless_steps_shown;
// The first step picture that could not be written: "cannot write 'PATH':
// REASON"; empty while every one was.
extern std::string headless_write_error;
