#include "coretools/ProcessHeap.h"

// Says which C library this is (__GLIBC__).
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace korv::ProcessHeap {

namespace {

// What the heaps keep of what was freed (see the header).
constexpr int KeptFreedBytes = 64 << 20;
// The largest block taken from a heap rather than mapped on its own.
constexpr int HeapBlockBytes = 32 << 20;

} // namespace

void setUp()
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, KeptFreedBytes);
    mallopt(M_MMAP_THRESHOLD, HeapBlockBytes);
#endif
}

void handBackFreed()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace korv::ProcessHeap
