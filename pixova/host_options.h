// What Linux users expect of a command-line program, for the maker on the
// host only: --help and -h show the information screen, --version prints the
// name and version. The DOS programs read their command line as they always
// have.
#pragma once

// Acts on a first argument of --help, -h or --version and ends the program
// with exit code 0; returns for anything else.
void take_host_options(int argc, char **argv);
