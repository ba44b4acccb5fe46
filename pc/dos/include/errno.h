// The error number of the last failed library call, for the DOS runtime:
// only the causes the programs tell apart are named.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int errno;

#define ENOENT 2
#define EACCES 13
#define EEXIST 17

#ifdef __cplusplus
}
#endif
