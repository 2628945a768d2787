// Merging the vertices of a definition that lie within the model's point tolerance of an edge's other end.
#include "conversion/detail/MergedVertices.h"

#include <algorithm>
#include <optional>

#include "conversion/detail/Inches.h"
#include "model/ValueChecks.h"

namespace openskp {
namespace {

// The representative of a position, halving the path on the way.
uint32_t Find(std::vector<uint32_t>& parent, uint32_t at) {
  while (parent[at] != at) {
    parent[at] = parent[parent[at]];
    at = parent[at];
  }
  return at;
}

}  // namespace

// Each vertex starts as its own group and short edges join groups. Both searches below are binary,
// so definition.vertices has to iterate in ascending id order.
MergedVertices::MergedVertices(const SkpDefinition& definition) {
  ids_.reserve(definition.vertices.size());
  std::vector<const Vec3*> positions;
  positions.reserve(definition.vertices.size());
  for (const auto& [id, vertex] : definition.vertices) {
    ids_.push_back(id);
    positions.push_back(&vertex.position);
  }
  kept_.resize(ids_.size());
  for (uint32_t i = 0; i < kept_.size(); ++i) kept_[i] = i;
  const auto position_of = [&](int64_t id) -> std::optional<uint32_t> {
    const auto at = std::ranges::lower_bound(ids_, id);
    if (at == ids_.end() || *at != id) return std::nullopt;
    return static_cast<uint32_t>(at - ids_.begin());
  };
  for (const auto& [id, edge] : definition.edges) {
    const std::optional<uint32_t> start = position_of(edge.start), end = position_of(edge.end);
    // An edge naming an unknown vertex joins nothing.
    if (!start || !end) continue;
    // An edge that starts and ends at one vertex passes too: it sets merges_ though the join
    // changes nothing.
    if (*start != *end && !model::IsSamePoint(Metres(*positions[*start]), Metres(*positions[*end]))) continue;
    merges_ = true;
    const uint32_t a = Find(kept_, *start), b = Find(kept_, *end);
    // The lower index stays root, so a group keeps its lowest id. With vertices 5, 7, 9 and short
    // edges 7-9 then 5-9, all three end at 5, even if 5 and 7 are further apart than the
    // tolerance.
    kept_[std::max(a, b)] = std::min(a, b);
  }
  // Flattening every path lets Kept, which is const, read the representative in one step.
  for (uint32_t i = 0; i < kept_.size(); ++i) kept_[i] = Find(kept_, i);
}

int64_t MergedVertices::Kept(int64_t id) const {
  if (!merges_) return id;
  const auto at = std::ranges::lower_bound(ids_, id);
  if (at == ids_.end() || *at != id) return id;
  return ids_[kept_[static_cast<size_t>(at - ids_.begin())]];
}

}  // namespace openskp
