// What Linux users expect of a command-line program, for PIXOVA on the host
// only: --help and -h show the information screen, --version prints the
// name and version, and --show PROGRAM shows the pictures of a program
// either maker wrote (a DOS program as well, which Linux cannot run). The
// DOS programs read their command line as they always have.
#pragma once

// Reads the maker's command line as a Linux user means it, before the
// DOS rules read it: --help or -h shows the information screen and
// --version the version (both end the program with exit code 0); any other
// word that begins with "-" is refused as an unknown option; a folder given
// as the picture or the list is refused as one; an output that names a
// folder (or ends in "/") becomes the program's default name inside it.
// Words after "?" are not looked at. Refusals end with exit code 1.
void take_host_options(int argc, char **argv);

// Refuses an output whose final name the maker would read as a picture (a
// picture's extension, or an existing file that holds one): written over,
// a picture would be lost; two pictures given where a picture and an
// output are read make that. Ends the program with exit code 1.
void refuse_picture_output();

// For "--show PROGRAM [options]": checks that PROGRAM is a program a maker
// wrote and returns its name, with argc and argv changed to PROGRAM and its
// options, as the program itself would be started. A file that is none
// ends the program with a line on standard error and exit code 1. Returns 0
// for any other command line.
const char *take_show_option(int *argc, char ***argv);
