// Joining lists made side by side into one: a million entries moved on one thread is a serial stretch of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "foundation/parallel/WorkerPool.h"

namespace parallel {

// Moves the entries of every part's list, std::invoke(entries_of, part), to the end of `joined` in the parts' order,
// each part's on a thread of the shared pool, which then frees the emptied list.
template <typename Part, typename EntriesOf, typename T>
void MoveJoined(std::vector<Part>& parts, const EntriesOf& entries_of, std::vector<T>& joined) {
  std::vector<size_t> at(parts.size() + 1, joined.size());
  for (size_t i = 0; i < parts.size(); ++i) at[i + 1] = at[i] + std::invoke(entries_of, parts[i]).size();
  joined.resize(at.back());
  WorkerPool::Shared().Run(parts.size(), [&](size_t i) {
    std::vector<T>& entries = std::invoke(entries_of, parts[i]);
    std::ranges::move(entries, joined.begin() + static_cast<std::ptrdiff_t>(at[i]));
    entries = {};
  });
}

}  // namespace parallel
