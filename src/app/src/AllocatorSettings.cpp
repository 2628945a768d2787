// The program's allocator settings.
#include "detail/AllocatorSettings.h"

#include <malloc.h>

namespace app::detail {

void ConfigureAllocator() {
  // An import's threads fill gigabytes side by side. A per-thread heap grown 128 KB at a time changes the address
  // space thousands of times, and each change holds up every other thread's page faults; a large block mapped and
  // unmapped on its own is faulted in afresh each time it is made again.
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace app::detail
