// The SAUCE record as a reader sees it (-s): one field a line.
#pragma once

#include <stdio.h>

#include "sauce.h"

// Writes the record's fields to out, or "no SAUCE record" without one.
void print_sauce(FILE *out, const sauce_record *s);
