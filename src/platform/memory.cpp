#include "platform/memory.h"

// Any C library header defines __GLIBC__ on glibc; it must come before the test below.
#include <cstdlib>

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

#include "platform/text/line.h"

namespace corvane {

void TuneAllocatorForLargeRuns() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // Requests above this get their own mapping instead of heap memory.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // With one arena, a run on a thread of its own takes its memory from the main heap, which grows
  // by the pad above, instead of from a thread arena that grows page by page.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void ReturnFreeMemory() {
  ReleaseSpareLineMemory();
#if defined(__GLIBC__)
  malloc_trim(0);
#elif defined(_WIN32)
  // The Windows heap needs no tuning for large runs (it grows in large steps and keeps freed
  // blocks already); here it gives back what it can.
  _heapmin();
#endif
}

}  // namespace corvane
