// VELMORA takes no command-line arguments.
#include "main_loop.h"

int main() { run_velmora(); }
