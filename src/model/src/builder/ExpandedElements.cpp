// Counting the copies a file's placements make, each definition once.
#include "model/ExpandedElements.h"

#include <fmt/format.h>

#include <algorithm>

namespace model {

// Walks the placements depth first with its own stack and keeps each definition's count, so shared
// ones are walked once. A placement adds one plus its child's count: a root with 2 of its own that
// places a child of 3 twice gives 2 + 4 + 4 = 10. Sums stop at the ceiling, and a definition that
// contains itself gives nullopt.
std::optional<uint64_t> CountPlacedCopies(const PlacementGraph& graph, uint32_t root, uint64_t ceiling) {
  const auto add = [ceiling](uint64_t a, uint64_t b) { return std::min(ceiling, a + std::min(ceiling, b)); };
  // Per definition: its count once known; kOpen while its placements are walked.
  constexpr uint64_t kUnknown = ~uint64_t{0}, kOpen = kUnknown - 1;
  std::vector<uint64_t> counted(graph.own.size(), kUnknown);
  struct Frame {
    uint32_t definition;
    size_t next = 0;
    uint64_t total = 0;
  };
  std::vector<Frame> stack{{root, 0, std::min(ceiling, graph.own[root])}};
  counted[root] = kOpen;
  while (true) {
    Frame& frame = stack.back();
    const std::vector<uint32_t>& placed = graph.placed[frame.definition];
    if (frame.next == placed.size()) {
      const uint64_t total = counted[frame.definition] = frame.total;
      stack.pop_back();
      if (stack.empty()) return total;
      stack.back().total = add(stack.back().total, add(1, total));
      continue;
    }
    const uint32_t child = placed[frame.next++];
    // An open child is still on the stack, so it is its own ancestor.
    if (counted[child] == kOpen) return std::nullopt;
    if (counted[child] != kUnknown) {
      frame.total = add(frame.total, add(1, counted[child]));
      continue;
    }
    counted[child] = kOpen;
    // May move the stack's storage and leave frame dangling, so next was advanced beforehand.
    stack.push_back({child, 0, std::min(ceiling, graph.own[child])});
  }
}

// A ceiling one above the limit is enough to tell. Cyclic placements give false.
bool ExceedsPlacedCopies(const PlacementGraph& graph, uint32_t root) {
  const std::optional<uint64_t> count = CountPlacedCopies(graph, root, kMaxPlacedCopies + 1);
  return count && *count > kMaxPlacedCopies;
}

std::string PlacedCopiesMessage() {
  return fmt::format("its components are placed more than {} times through their nesting, more than Quarvel opens",
                     kMaxPlacedCopies);
}

// A count at the cap may have been cut off there, hence the "at least".
std::string PlacedCopiesMessage(uint64_t copies) {
  return fmt::format("its components are placed {}{} times through their nesting, more than the {} Quarvel opens",
                     copies >= kCountedCopiesCap ? "at least " : "", std::min(copies, kCountedCopiesCap),
                     kMaxPlacedCopies);
}

}  // namespace model
