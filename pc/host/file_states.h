// Whether a file's state can be trusted to show its next change. A file
// system stamps a change with a clock that moves in ticks (a few
// milliseconds; whole seconds on some file systems), so a second change
// within the tick of the first can leave the file's times, and perhaps its
// size, as they were. What was read of a file within that time of its
// change is therefore used once only.
#pragma once

#include <time.h>

// Whether now is at least a tick past a change stamped changed, so that a
// later change would get another stamp. Stamps without nanoseconds come
// from a file system with a coarse clock.
bool change_settled(struct timespec changed, struct timespec now);
