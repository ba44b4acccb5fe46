// The causes of refusals on Linux (see causes.h).
#include "causes.h"

#include "pc/libc.h"

// Standard output goes first, so the lines stand in the order they were
// written where both streams reach one terminal.
void tell_cause(const char *subject, const char *cause) {
    fflush(stdout);
    fprintf(stderr, "pixova: %s: %s\n", subject, cause);
}

void tell_file_error(const char *name) { tell_cause(name, strerror(errno)); }
