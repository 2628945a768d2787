// Copying record lists into growing blocks the archive owns, so records hold views instead of allocations.
#include "legacy/detail/RecordLists.h"

#include <algorithm>

namespace openskp {
namespace {

// Blocks start small, so that a small archive takes little, and double up to this length.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLongestBlock = 16384;

}  // namespace

RecordList RecordLists::keep(RecordList list) {
  if (list.empty()) return {};
  if (capacity_ - used_ < list.size()) {
    const size_t planned = blocks_.empty() ? kFirstBlock : std::min(capacity_ * 2, kLongestBlock);
    capacity_ = std::max(planned, list.size());
    blocks_.push_back(std::make_unique<const V*[]>(capacity_));
    used_ = 0;
  }
  const V** kept = blocks_.back().get() + used_;
  std::ranges::copy(list, kept);
  used_ += list.size();
  return {kept, list.size()};
}

}  // namespace openskp
