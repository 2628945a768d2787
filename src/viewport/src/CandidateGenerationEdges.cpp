// Edge candidates and the pair search the candidate generators share.
#include "detail/CandidateGenerationEdges.h"

#include <unordered_map>

#include "model/DrawingElement.h"

namespace viewport::detail {

// Builds the candidates for origins, endpoints, midpoints and points on edges, and finds pairs of
// edges whose boxes overlap, for the point query and the pointer query alike. Rank classes are set
// here: 0 for origin and endpoint, 1 for midpoint, 2 for a point on an edge; in the point query
// the lower class wins. Positions are in world space.
Candidate MakeOriginCandidate(const model::InstancePath& active_path,
                              const cgmath::Affine3<double>& context_transform) {
  return Candidate(context_transform({0, 0, 0}), InferenceType::Origin, 0, 0, 0, std::nullopt, std::nullopt,
                   std::nullopt, active_path, context_transform, std::nullopt, {}, {});
}

Candidate MakeEndpointCandidate(const EdgeHitRecord& edge, const model::InstancePath& parent, bool at_end) {
  const model::Vertex& vertex = at_end ? edge.end_vertex : edge.start_vertex;
  // A vertex is no drawing element, but an instance path takes any element of its context as leaf.
  auto path = parent.AttachLeaf(model::DrawingElement(vertex.GetState(), vertex.GetId(), vertex.GetType()));
  // If the vertex cannot be attached to the parent path, the candidate is still made, but without
  // a path.
  return Candidate(at_end ? edge.world_end : edge.world_start, InferenceType::Endpoint, 0, 0, 0, vertex, edge.element,
                   std::nullopt, path ? std::optional(std::move(*path)) : std::nullopt, edge.transform, std::nullopt,
                   {}, {});
}

Candidate MakeMidpointCandidate(const EdgeHitRecord& edge) {
  return Candidate(edge.world_start + 0.5 * (edge.world_end - edge.world_start), InferenceType::Midpoint, 1, 0, 0,
                   std::nullopt, edge.element, std::nullopt, edge.path, edge.transform, std::nullopt, {}, {});
}

Candidate MakeOnEdgeCandidate(const EdgeHitRecord& edge, const cgmath::Point3<double>& position) {
  return Candidate(position, InferenceType::OnEdge, 2, 0, 0, std::nullopt, edge.element, std::nullopt, edge.path,
                   edge.transform, std::nullopt, {}, {});
}

CandidateLine EdgeLine(const EdgeHitRecord& edge) {
  // The direction is not normalised, so parameter 0 is the start and 1 the end. The line points at
  // the edge record, which must outlive it.
  return CandidateLine{&edge, nullptr, edge.world_start, edge.world_end - edge.world_start};
}

void ForEachOverlappingEdgePair(
    const QueryScene& scene, const ResolvedEdges& edges,
    const std::function<void(const EdgeHitRecord& first, const EdgeHitRecord& second)>& visit) {
  std::unordered_map<uint64_t, size_t> position_of;
  position_of.reserve(edges.numbers.size());
  // Maps an index number back to its place in the lists, since the box query returns numbers from
  // the whole scene.
  for (size_t k = 0; k < edges.numbers.size(); ++k) position_of.emplace(edges.numbers[k], k);
  for (size_t k = 0; k < edges.numbers.size(); ++k) {
    const uint64_t a = edges.numbers[k];
    const EdgeHitRecord& first = edges.records[k];
    const auto box = cgmath::BBox3<double>::FromCorners(first.world_start, first.world_end);
    for (const uint64_t b : scene.edge_index.QueryBox(box)) {
      // Skips the edge itself and the mirrored pair: edges 4 and 9 are visited while a is 4, and 4
      // is passed over while a is 9.
      if (b <= a) continue;
      const auto found = position_of.find(b);
      if (found == position_of.end()) continue;
      // Both references point into edges.records, so the callback must not add to or reorder that
      // list.
      visit(first, edges.records[found->second]);
    }
  }
}

}  // namespace viewport::detail
