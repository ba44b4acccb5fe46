// What tests see of the board's adapter models beyond board.h.
#pragma once

#include <stdint.h>

// I/O port accesses (byte reads and writes) since the board was reset.
uint32_t adapter_model_port_accesses();
