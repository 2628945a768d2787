// The program's allocator settings, taken before its threads allocate much.
#pragma once

namespace app::detail {

// Large steps for the per-thread heaps and blocks up to 32 MB served from them, as the import worker's allocator has.
void ConfigureAllocator();

}  // namespace app::detail
