// "outside the map": while the eye stands outside every sector (flown out
// of the level, or placed there), the frame says so, as a message; the
// frame itself is drawn as anywhere else.
#pragma once

// After a frame: says it when the eye stands outside, again whenever the
// words have gone while it still does (no other message is put aside).
// Looked at again only when the eye has moved or the level changed.
void say_if_outside_map();
// The level changed under the eye (a load or reload): looked at afresh.
void forget_outside_map();
