// Limits of one scene build.
#include "scene/detail/SceneBudget.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>

#include "model/ExpandedElements.h"
#include "openskp/ParseError.h"
#include "records/detail/RawParsed.h"

namespace openskp {
namespace {

// 5000000 as "5,000,000".
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (ptrdiff_t at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

std::string Size(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20, kGiB = uint64_t{1} << 30;
  if (bytes % kGiB == 0) return fmt::format("{} GiB", bytes / kGiB);
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

// The nodes below the top level, saturating at `ceiling`; none when a definition is reached inside itself. An
// instance of a definition the file lacks is a node of its own.
std::optional<uint64_t> CountOccurrences(const RawParsed& parsed, const GeometryBuilder& top, uint64_t ceiling) {
  // Index 0 is the top level, the definitions follow in the file's order.
  std::map<int64_t, uint32_t> index;
  uint32_t next = 1;
  for (const auto& [id, definition] : parsed.definitions) index.emplace(id, next++);
  model::PlacementGraph graph;
  graph.own.assign(next, 0);
  graph.placed.resize(next);
  const auto add = [&](uint32_t at, const GeometryBuilder& contents) {
    for (const RawInstance& instance : contents.instances) {
      const auto placed = instance.definition_id ? index.find(*instance.definition_id) : index.end();
      if (placed == index.end()) {
        ++graph.own[at];
      } else {
        graph.placed[at].push_back(placed->second);
      }
    }
  };
  add(0, top);
  for (const auto& [id, definition] : parsed.definitions) add(index.at(id), definition.contents);
  return model::CountPlacedCopies(graph, 0, ceiling);
}

[[noreturn]] void ThrowTooManyNodes(uint64_t limit) {
  throw SkpParseError(fmt::format("Scene has more than {} nodes", Grouped(limit)), ParseStage::build_scene);
}

}  // namespace

void SceneBudget::check_occurrences(const RawParsed& parsed, const GeometryBuilder& top) const {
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
  if (bytes > limits_.max_mesh_bytes - mesh_bytes_) {
    throw SkpParseError(fmt::format("Scene meshes exceed {}", Size(limits_.max_mesh_bytes)), ParseStage::build_scene);
  }
  mesh_bytes_ += bytes;
}

void SceneBudget::check_depth(uint64_t active) const {
  if (active >= limits_.max_depth) {
    throw SkpParseError(fmt::format("Instances nest deeper than {} levels", limits_.max_depth),
                        ParseStage::build_scene);
  }
}

}  // namespace openskp
