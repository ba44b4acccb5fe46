// What compiled C++ needs beyond the C library: the allocation operators
// (on the C heap) and the ABI's handler for a call of a pure virtual function.
#include <stdlib.h>

void *operator new(size_t size) { return malloc(size); }
void *operator new[](size_t size) { return malloc(size); }
void operator delete(void *block) noexcept { free(block); }
void operator delete[](void *block) noexcept { free(block); }
void operator delete(void *block, size_t) noexcept { free(block); }
void operator delete[](void *block, size_t) noexcept { free(block); }

extern "C" void __cxa_pure_virtual() { abort(); }
