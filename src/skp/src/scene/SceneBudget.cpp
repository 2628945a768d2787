// Limits of one scene build.
#include "scene/detail/SceneBudget.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/detail/RawParsed.h"
#include "skp/ParseError.h"

namespace openskp {
namespace {

// 5000000 as "5,000,000".
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  // Working from the right keeps the earlier positions valid: 1234567 gets a comma at 4, then at
  // 1. The index is signed so that one or two digits start below zero and end the loop, and three
  // stop at 0 without a leading comma.
  for (ptrdiff_t at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

std::string Size(uint64_t bytes) {
  // The largest unit that divides evenly is used, so nothing is rounded: 1536 MiB stays "1536
  // MiB".
  constexpr uint64_t kMiB = uint64_t{1} << 20, kGiB = uint64_t{1} << 30;
  if (bytes % kGiB == 0) return fmt::format("{} GiB", bytes / kGiB);
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

// The nodes below the top level, saturating at `ceiling`; none when a definition is reached inside itself. Walked
// with its own stack, as a chain of definitions may be far deeper than the thread's stack allows.
std::optional<uint64_t> CountOccurrences(const RawParsed& parsed, const GeometryBuilder& top, uint64_t ceiling) {
  struct Frame {
    const GeometryBuilder* contents;
    int64_t definition;
    size_t next = 0;
    uint64_t total = 0;
  };
  // Clamping `b` before the sum and the sum after it keeps totals at or below the ceiling, however
  // often definitions multiply.
  const auto add = [ceiling](uint64_t a, uint64_t b) { return std::min(ceiling, a + std::min(ceiling, b)); };
  // Finished definitions are counted once and reused. With two instances of A at the top and three
  // leaves in A, A counts 3 and the top 2 * (1 + 3) = 8.
  std::map<int64_t, uint64_t> counted;
  std::set<int64_t> open;
  std::vector<Frame> stack{{&top, 0}};
  while (true) {
    Frame& frame = stack.back();
    if (frame.next == frame.contents->instances.size()) {
      // Copied out because `pop_back` below ends the frame's lifetime.
      const uint64_t below = frame.total;
      if (stack.size() == 1) return below;
      counted[frame.definition] = below;
      open.erase(frame.definition);
      stack.pop_back();
      stack.back().total = add(stack.back().total, add(1, below));
      continue;
    }
    // `next` advances before a push, which may move the frames and leave `frame` dangling; on
    // return the parent resumes at its following instance.
    const RawInstance& instance = frame.contents->instances[frame.next++];
    const auto definition =
        instance.definition_id ? parsed.definitions.find(*instance.definition_id) : parsed.definitions.end();
    if (definition == parsed.definitions.end()) {
      // An instance without a known definition still counts as one node.
      frame.total = add(frame.total, 1);
    } else if (const auto known = counted.find(definition->first); known != counted.end()) {
      frame.total = add(frame.total, add(1, known->second));
    } else if (!open.insert(definition->first).second) {
      return std::nullopt;
    } else {
      stack.push_back({&definition->second.contents, definition->first});
    }
  }
}

[[noreturn]] void ThrowTooManyNodes(uint64_t limit) {
  throw SkpParseError(fmt::format("Scene has more than {} nodes", Grouped(limit)), ParseStage::build_scene);
}

}  // namespace

void SceneBudget::check_occurrences(const RawParsed& parsed, const GeometryBuilder& top) const {
  // One above the limit is enough to tell "too many" from "exactly full". A recursive definition
  // gives no count and passes here; `OpenDefinitions::check_not_open` reports it.
  const std::optional<uint64_t> nodes = CountOccurrences(parsed, top, limits_.max_nodes + 1);
  if (nodes && *nodes > limits_.max_nodes) ThrowTooManyNodes(limits_.max_nodes);
}

void SceneBudget::add_node() {
  if (nodes_ >= limits_.max_nodes) ThrowTooManyNodes(limits_.max_nodes);
  ++nodes_;
}

void SceneBudget::add_mesh(uint64_t vertices, uint64_t indices) {
  // Eight floats a vertex; the counts are sizes of vectors in memory, so the product cannot wrap.
  const uint64_t bytes = vertices * 8 * sizeof(float) + indices * sizeof(uint32_t);
  // `mesh_bytes_` never exceeds the limit, so the subtraction cannot wrap, whereas adding first
  // could.
  if (bytes > limits_.max_mesh_bytes - mesh_bytes_) {
    throw SkpParseError(fmt::format("Scene meshes exceed {}", Size(limits_.max_mesh_bytes)), ParseStage::build_scene);
  }
  mesh_bytes_ += bytes;
}

void SceneBudget::check_depth(uint64_t active) const {
  // `active` counts the definitions already open, before the new one is entered: with a limit of
  // 3, a call with 2 passes and one with 3 throws.
  if (active >= limits_.max_depth) {
    throw SkpParseError(fmt::format("Instances nest deeper than {} levels", limits_.max_depth),
                        ParseStage::build_scene);
  }
}

}  // namespace openskp
