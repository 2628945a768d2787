// Sorting large lists of entity ids without repeats.
#include "core/detail/SortDistinct.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace model::detail {
namespace {

// Below this count the plain sort at the end handles the list. From here on a bitmap may replace
// it, provided the ids lie close enough together.
constexpr size_t kMinMarkedIds = 4096;
// At the limit the bitmap takes about one 64-bit word per id, so 4096 ids may span roughly 262,000
// values.
constexpr uint64_t kMaxSpanPerId = 64;

}  // namespace

void SortDistinct(std::vector<EntityId>& ids) {
  if (ids.size() >= kMinMarkedIds) {
    const auto [low, high] = std::ranges::minmax(ids, {}, &EntityId::GetValue);
    const uint64_t first = low.GetValue();
    const uint64_t span = high.GetValue() - first + 1;
    // Dividing the span, rather than multiplying the count, keeps the test from overflowing.
    if (span / kMaxSpanPerId <= ids.size()) {
      std::vector<uint64_t> marks((span + 63) / 64);
      for (const EntityId id : ids) {
        const uint64_t offset = id.GetValue() - first;
        // A repeated id sets the same bit again, which is how duplicates vanish.
        marks[offset / 64] |= uint64_t{1} << (offset % 64);
      }
      ids.clear();
      for (size_t word = 0; word < marks.size(); ++word) {
        // Clearing the lowest set bit each time yields the ids in ascending order.
        for (uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
          ids.emplace_back(first + word * 64 + static_cast<uint64_t>(std::countr_zero(bits)));
        }
      }
      return;
    }
  }
  std::ranges::sort(ids);
  const auto repeated = std::ranges::unique(ids);
  ids.erase(repeated.begin(), repeated.end());
}

}  // namespace model::detail
