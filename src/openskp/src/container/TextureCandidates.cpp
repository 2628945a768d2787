// Finding the first texture candidate under a folder: the candidates sorted by name make the names under a prefix
// one contiguous run, and a table of least container indices over power-of-two runs answers for any run at once.
#include "container/detail/TextureCandidates.h"

#include <algorithm>
#include <bit>

namespace openskp {

TextureCandidates::TextureCandidates(const std::vector<std::string>& names) {
  for (size_t index = 0; index < names.size(); ++index) {
    const std::string& name = names[index];
    if (name.size() >= 5 && !name.ends_with(".xml")) sorted_.emplace_back(name, index);
  }
  std::ranges::sort(sorted_);
  if (sorted_.empty()) return;
  least_index_.emplace_back();
  for (const auto& [name, index] : sorted_) least_index_[0].push_back(index);
  for (size_t width = 2; width <= sorted_.size(); width *= 2) {
    const std::vector<size_t>& half = least_index_.back();
    std::vector<size_t> level(sorted_.size() - width + 1);
    for (size_t i = 0; i < level.size(); ++i) level[i] = std::min(half[i], half[i + width / 2]);
    least_index_.push_back(std::move(level));
  }
}

std::optional<size_t> TextureCandidates::FirstWithPrefix(std::string_view prefix) const {
  const auto by_name = [](const std::pair<std::string, size_t>& entry) { return std::string_view(entry.first); };
  const auto first = std::ranges::lower_bound(sorted_, prefix, {}, by_name);
  const auto last = std::partition_point(
      first, sorted_.end(), [&](const auto& entry) { return std::string_view(entry.first).starts_with(prefix); });
  if (first == last) return std::nullopt;
  const auto begin = static_cast<size_t>(first - sorted_.begin());
  const auto count = static_cast<size_t>(last - first);
  const size_t level = std::bit_width(count) - 1;
  return std::min(least_index_[level][begin], least_index_[level][begin + count - (size_t{1} << level)]);
}

}  // namespace openskp
