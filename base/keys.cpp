// The key state the platform writes and the clock the frames read.
#include "base/keys.h"

uint8_t key_down[128];
uint32_t frame_clock;
