#include "detail/AllocatedBytes.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer runtime's own count; its header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace scripting::detail {

uint64_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces the C library's, whose statistics then stay empty.
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace scripting::detail
