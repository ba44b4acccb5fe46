// The board's state record: every unit's part, in one place that no unit
// owns (see board_state.h).
#include "pc/host/board_state.h"

board_state board;
