// The host maker's look at its pictures before it writes anything: a file
// that holds no GIF picture is refused, and a GIF of several images (an
// animation, which the program draws one over another) is pointed out. The
// DOS maker copies its pictures unread.
#pragma once

// Walks every picture of the table that opens and is long enough to be
// copied (the writer reports the others as the DOS maker does). Ends the
// program with exit code 1 and a line on standard error at a file that is
// no GIF picture; says on standard error which pictures are animations.
void check_pictures();
