// The decoder's state record, on its own so that every file of the decoder
// takes it from below.
#include "gif_state.h"

gifd_state gifd;
