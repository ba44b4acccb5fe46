// VELMORA takes no command-line arguments on DOS; on the host a folder or
// file to start at, --help and --version.
#include "main_loop.h"
#ifndef PC_DOS
#include "host_options.h"

int main(int argc, char **argv) {
    host_start start = take_host_options(argc, argv);
    run_velmora(start.folder, start.file);
}
#else
int main() { run_velmora(); }
#endif
