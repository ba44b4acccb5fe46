// What Linux users expect of a command-line program, for PIXOVA on the host
// only: --help and -h show the information screen, --version prints the
// name and version, and --show PROGRAM shows the pictures of a program
// either maker wrote (a DOS program as well, which Linux cannot run). The
// DOS programs read their command line as they always have.
#pragma once

// Acts on a first argument of --help, -h or --version and ends the program
// with exit code 0; returns for anything else.
void take_host_options(int argc, char **argv);

// For "--show PROGRAM [options]": checks that PROGRAM is a program a maker
// wrote and returns its name, with argc and argv changed to PROGRAM and its
// options, as the program itself would be started. A file that is none
// ends the program with a line on standard error and exit code 1. Returns 0
// for any other command line.
const char *take_show_option(int *argc, char ***argv);
