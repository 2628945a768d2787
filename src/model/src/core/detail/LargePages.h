// Asking the system to back large arrays with large pages. A model of a million faces fills hundreds of megabytes
// of records, lists and buffers, and taking that memory one small page at a time costs more than filling it.
#pragma once

#include <cstddef>

namespace model::detail {

// The size of one large page.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// Marks the whole large pages inside [data, data + bytes) for large-page backing where the system grants it on
// request; a range holding no whole large page is left alone. Only a hint: the memory reads the same either way.
void AdviseLargePages(const void* data, size_t bytes);

}  // namespace model::detail
