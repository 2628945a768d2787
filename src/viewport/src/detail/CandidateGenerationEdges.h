// What both candidate generators make of an edge occurrence: its snap candidates, its line, and the search for
// pairs of edges that may cross.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "detail/Candidate.h"
#include "detail/CandidateLine.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport::detail {

// The edges a generator works with, resolved once: global numbers and their records, in the same order.
struct ResolvedEdges {
  std::vector<uint64_t> numbers;
  std::vector<EdgeHitRecord> records;
};

Candidate MakeOriginCandidate(const model::InstancePath& active_path, const cgmath::Affine3<double>& context_transform);
// At the edge's start or end; `parent` is the parent of the record's path, and the candidate has no path when the
// vertex cannot be attached to it.
Candidate MakeEndpointCandidate(const EdgeHitRecord& edge, const model::InstancePath& parent, bool at_end);
Candidate MakeMidpointCandidate(const EdgeHitRecord& edge);
Candidate MakeOnEdgeCandidate(const EdgeHitRecord& edge, const cgmath::Point3<double>& position);

// The bounded line from the record's world start to its world end.
CandidateLine EdgeLine(const EdgeHitRecord& edge);

// Calls `visit` for every pair of the edges whose world boxes overlap, the one of lower number first, each pair
// once. The box search goes through the scene's edge index; membership is exact.
void ForEachOverlappingEdgePair(
    const QueryScene& scene, const ResolvedEdges& edges,
    const std::function<void(const EdgeHitRecord& first, const EdgeHitRecord& second)>& visit);

}  // namespace viewport::detail
