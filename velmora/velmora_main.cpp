// VELMORA takes no command-line arguments (on the host: --help, --version).
#include "main_loop.h"
#ifndef PC_DOS
#include "host_options.h"

int main(int argc, char **argv) {
    take_host_options(argc, argv);
    run_velmora();
}
#else
int main() { run_velmora(); }
#endif
