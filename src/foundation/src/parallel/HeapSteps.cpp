/*
 * Sets glibc's heap growth step and mmap threshold, either in the running process through mallopt
 * or as an environment string glibc reads at program start.
 */
#include "foundation/parallel/HeapSteps.h"

#include <malloc.h>

namespace parallel {

void GrowHeapsInLargeSteps() {
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStepBytes));
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlockBytes));
}

std::string HeapStepsTunablesKeepingFreed() {
  return "GLIBC_TUNABLES=glibc.malloc.top_pad=" + std::to_string(kHeapStepBytes) +
         ":glibc.malloc.mmap_threshold=" + std::to_string(kLargestHeapBlockBytes) +
         ":glibc.malloc.trim_threshold=4294967295";
}

}  // namespace parallel
