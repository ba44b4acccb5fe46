// What Linux users expect of a command-line program, for VELMORA on the host
// only: "velmora [FOLDER|FILE]" starts the browser in that folder, or in the
// file's folder with the file selected (a ZIP archive is a folder, and its
// members are files, as the board shows them); --help and -h print what it is and
// its keys, --version the name and version. The DOS program reads no command
// line.
#pragma once

// Where the browser starts, as names the board takes: a folder and a file
// in it, or nulls for the current folder.
struct host_start {
    const char *folder, *file;
};

// Acts on --help, -h or --version (exit code 0) and on a command line it
// cannot take (the reason and the usage on stderr, exit code 2); otherwise
// returns where to start.
host_start take_host_options(int argc, char **argv);
