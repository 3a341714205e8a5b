#include "platform/HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ where that is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Freed memory kept at most, and the size from which a block is mapped on its own (and given
// back when freed): above what a check of a large box allocates at once. A check of 50,000
// messages frees more than 8 MiB at its end (the last check's lists among them); with 8 MiB kept,
// the next check faulted some 1,450 pages in anew, which cost it more than a third of its
// processor time. Only a program that checked boxes that large keeps this much.
constexpr int KeptBytes = 32 * 1024 * 1024;
constexpr int OwnMappingBytes = 4 * 1024 * 1024;

} // namespace

void HeapPolicy::keepFreedMemory()
{
#if defined(__GLIBC__)
    // Setting either bound ends the library's own adjustment of both, which only ever raises
    // them after a mapped block was freed, and trims the heap whenever its free top passes twice
    // the largest such block: that is after every check.
    mallopt(M_MMAP_THRESHOLD, OwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, KeptBytes);
#endif
}
