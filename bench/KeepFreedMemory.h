#pragma once

#include <cstdlib> // defines __GLIBC__ where it applies
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// glibc moves its thresholds for handing memory back by what the program
// freed before, so a yardstick could get fresh pages every round or none
// depending on what the set-up happened to free (a plain pugixml parse was
// seen 5 times slower after a change to our own writer). Freed memory is kept
// for the whole run: both sides are measured on warm memory, and the plain
// pugixml side is then at its fastest.
inline void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
