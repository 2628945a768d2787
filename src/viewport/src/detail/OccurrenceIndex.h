// Finds the items of a query scene's occurrences by world position: first the occurrences through a tree of their
// world boxes, then the items through each context's own tree, in context coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "detail/QueryOccurrence.h"
#include "detail/RayQuery.h"
#include "detail/ScreenSquare.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/geometry/BoxTree.h"

namespace viewport::detail {

// A world point and a radius in model units.
struct NearQuery {
  cgmath::Point3<double> point;
  double radius = 0;
};

// Every search answers global item numbers (edge numbers of an edge index, face numbers of a face index),
// grouped by occurrence in the index's ascending tree order and ascending within each occurrence. They are box
// filters: a superset of the items that really meet the query, which callers test exactly.
struct OccurrenceIndex {
  // The scene's occurrences, not owned; null until built.
  const std::vector<QueryOccurrence>* occurrence_list = nullptr;
  bool faces_kind = false;
  // One world box per member: the context's bounds under the base transform, widened to every camera turn for a
  // facing occurrence, so that camera changes never invalidate the index.
  geometry::BoxTree tree;
  std::vector<uint64_t> members;

  // Takes the occurrences whose geometry has items of the index's kind.
  void Build(const std::vector<QueryOccurrence>& occurrences, bool faces);

  [[nodiscard]] std::vector<uint64_t> QueryRay(const RayQuery& query) const;
  [[nodiscard]] std::vector<uint64_t> QueryBox(const cgmath::BBox3<double>& world_box) const;
  [[nodiscard]] std::vector<uint64_t> QueryScreenSquare(const ScreenSquare& square) const;
  // The items whose world boxes the point reaches (geometry::PointNearBox with the radius).
  [[nodiscard]] std::vector<uint64_t> FindNear(const NearQuery& query) const;
};

}  // namespace viewport::detail
