// Picture display is not built yet: the dispatch reaches it, and it says so
// instead of pretending to show anything.
#include "viewer.h"

#include "pixova.h"

#define MSG_NOT_BUILT "This build cannot show pictures yet."

uint16_t show_picture(int16_t) { fatal_error(MSG_NOT_BUILT); }

void run_slideshow() { fatal_error(MSG_NOT_BUILT); }
