// The maker's front end and writer, and the options a produced program takes.
#pragma once

void parse_command_line(int argc, char **argv);
void write_output_program(const char *name);
