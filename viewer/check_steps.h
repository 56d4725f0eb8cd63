// J and Shift+J: the level check's findings, one at a time, the view at
// each and its message on the frame. The check is made when J is first
// pressed on a level, on a thread of its own, so the frames go on.
#pragma once

// J (direction 1) or Shift+J (-1): the next or the previous finding; the
// first press starts the check and steps once it is done.
void step_check(int direction);
// Between frames: takes the check's findings once its thread is done.
void follow_check();
// A level loaded (or the viewer ends): the findings are another level's.
void forget_check();
