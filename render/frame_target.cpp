// The frame being drawn.
#include "render/frame_target.h"

frame_target render_target;
