// The cause of a refusal, named on Linux: one line "pixova: SUBJECT: CAUSE"
// on standard error, beside the DOS program's own message on standard
// output. The DOS build says nothing more than its messages.
#pragma once

#ifdef PC_DOS
inline void tell_cause(const char *, const char *) {}
inline void tell_file_error(const char *) {}
#else
void tell_cause(const char *subject, const char *cause);
// The cause of a failed file operation, as errno gives it.
void tell_file_error(const char *name);
#endif
