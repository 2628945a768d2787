// The process-wide cache of dropped large arrays.
#include "core/detail/KeptArrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <utility>

namespace model::detail {
namespace {

// Enough for the journals of large edits one after another, small next to the models that make them.
constexpr size_t kKeptArrayBytes = size_t{128} << 20;

struct KeptArrays {
  std::mutex mutex;
  // Per kept array, its size class and start; a fixed table, so that giving back never allocates.
  std::array<std::pair<size_t, void*>, kKeptArrayBytes / kRegionBytes> arrays{};
  size_t count = 0;
  size_t bytes = 0;
};

KeptArrays& KeptArraysOfProcess() {
  // Never destroyed: arrays may come back from static objects during exit.
  static KeptArrays* const kept = new KeptArrays();
  return *kept;
}

// Powers of two, so that an array dropped by one large edit fits the next edit of about its size.
size_t SizeClass(size_t bytes) {
  return std::bit_ceil(bytes);
}

}  // namespace

void* TakeKeptArray(size_t bytes) {
  const size_t size = SizeClass(bytes);
  KeptArrays& kept = KeptArraysOfProcess();
  {
    std::scoped_lock lock(kept.mutex);
    const auto end = kept.arrays.begin() + static_cast<std::ptrdiff_t>(kept.count);
    const auto found = std::ranges::find(kept.arrays.begin(), end, size, &std::pair<size_t, void*>::first);
    if (found != end) {
      void* array = found->second;
      *found = kept.arrays[--kept.count];
      kept.bytes -= size;
      return array;
    }
  }
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return mapped;
}

void GiveKeptArray(void* array, size_t bytes) {
  const size_t size = SizeClass(bytes);
  KeptArrays& kept = KeptArraysOfProcess();
  {
    std::scoped_lock lock(kept.mutex);
    if (kept.bytes + size <= kKeptArrayBytes && kept.count < kept.arrays.size()) {
      kept.arrays[kept.count++] = {size, array};
      kept.bytes += size;
      return;
    }
  }
  ::munmap(array, size);
}

}  // namespace model::detail
