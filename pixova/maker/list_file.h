// The list file reader: several pictures with their options in one text file.
#pragma once

void read_list_file(const char *name);
