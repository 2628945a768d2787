// How the program's heaps grow. An import's threads fill gigabytes side by side: a per-thread heap grown 128 KB at a
// time changes the address space thousands of times, and each change holds up every other thread's page faults; a
// large block mapped and unmapped on its own is faulted in afresh each time it is made again.
#pragma once

#include <cstddef>
#include <string>

namespace parallel {

// A heap grows by this much at a time.
inline constexpr size_t kHeapStepBytes = size_t{64} << 20;
// Blocks up to this size come from the heaps; larger ones are mapped on their own.
inline constexpr size_t kLargestHeapBlockBytes = size_t{32} << 20;

// Has this process's allocator grow its heaps in those steps from now on.
void GrowHeapsInLargeSteps();

// The GLIBC_TUNABLES entry of a child process's environment that gives it the same steps from its start and, since
// it exits soon after its work, keeps what it frees instead of giving it back.
[[nodiscard]] std::string HeapStepsTunablesKeepingFreed();

}  // namespace parallel
