// A process-wide cache of memory regions of one fixed size, from which record chunks and member blocks are carved.
// A model of a million faces fills hundreds of megabytes; closing it and opening another reuses its regions
// instead of handing the memory back to the system and taking it again.
#pragma once

#include <cstddef>

namespace model::detail {

// The size of one region, and its alignment.
inline constexpr size_t kRegionBytes = size_t{2} << 20;

// A region of kRegionBytes aligned to its size, its bytes unspecified: one given back earlier when there is one,
// else newly mapped. Throws std::bad_alloc when the system refuses a region.
void* TakeRegion();
// Gives back a region that TakeRegion returned; it is kept for the next taker up to a process-wide budget and
// unmapped beyond it.
void GiveRegion(void* region);

}  // namespace model::detail
