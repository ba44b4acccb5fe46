// The host maker's look at its pictures before it writes anything: a file
// that holds no GIF picture is refused; a damaged GIF (which the program
// shows up to the damage) and a GIF of several images (an animation, which
// the program draws one over another) are pointed out. The DOS maker copies
// its pictures unread.
#pragma once

// Reads every picture of the table that opens and is long enough to be
// copied (the writer reports the others as the DOS maker does) as the
// decoder does. Ends the program with exit code 1 and a line on standard
// error at a file that is no GIF picture; says on standard error which
// pictures are damaged, where and how, and which are animations.
void check_pictures();
