// What Linux users expect of a command-line program, for VELMORA on the host
// only: --help and -h print what it is and its keys, --version the name and
// version. The DOS program reads no command line.
#pragma once

// Acts on a first argument of --help, -h or --version and ends the program
// with exit code 0; returns for anything else.
void take_host_options(int argc, char **argv);
