// The occurrence indices of a query scene: building them and their two-level searches.
#include "detail/OccurrenceIndex.h"

#include <cmath>

#include "detail/BoxQuery.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "foundation/geometry/SearchBox.h"

namespace viewport::detail {
namespace {

// Every search has the same shape: the index tree selects occurrences by their world boxes; inside each, the
// context's tree is walked directly at the identity, or through the carried (conservative) boxes otherwise, in
// which case each surviving item is tested again on its exactly mapped world box.
template <typename PlainWalk, typename CarriedWalk, typename WorldTest>
std::vector<uint64_t> SearchOccurrences(const OccurrenceIndex& index, const PlainWalk& plain_walk,
                                        const CarriedWalk& carried_walk, const WorldTest& reaches) {
  std::vector<uint64_t> found;
  if (index.occurrence_list == nullptr) return found;
  for (const size_t member : plain_walk(index.tree)) {
    const QueryOccurrence& occurrence = (*index.occurrence_list)[index.members[member]];
    const QueryGeometry& items = *occurrence.geometry;
    const ItemBoxTree& tree = index.faces_kind ? items.face_tree : items.edge_tree;
    const uint64_t first = index.faces_kind ? occurrence.first_face : occurrence.first_edge;
    if (IsExactIdentity(occurrence.transform)) {
      for (const size_t item : plain_walk(tree)) found.push_back(first + item);
      continue;
    }
    for (const size_t item : carried_walk(tree, occurrence.transform)) {
      const cgmath::BBox3<double> exact = index.faces_kind
                                              ? TransformedPolylineBounds(items.faces[item], occurrence.transform)
                                              : TransformedEdgeBounds(items.edges[item], occurrence.transform);
      if (reaches(exact)) found.push_back(first + item);
    }
  }
  return found;
}

}  // namespace

bool IsExactIdentity(const cgmath::Affine3<double>& transform) {
  return transform == cgmath::Affine3<double>{};
}

void OccurrenceIndex::Build(const std::vector<QueryOccurrence>& occurrences, bool faces) {
  occurrence_list = &occurrences;
  faces_kind = faces;
  members.clear();
  std::vector<cgmath::BBox3<double>> boxes;
  for (uint64_t i = 0; i < occurrences.size(); ++i) {
    const QueryOccurrence& occurrence = occurrences[i];
    const QueryGeometry& items = *occurrence.geometry;
    if ((faces ? items.live_faces : items.live_edges) == 0) continue;
    members.push_back(i);
    cgmath::BBox3<double> box = occurrence.base_transform.TransformBox(faces ? items.face_bounds : items.edge_bounds);
    if (occurrence.facing) box = camera::FaceCameraBounds(occurrence.facing->pivot, box);
    boxes.push_back(box);
  }
  tree.Build(std::move(boxes));
}

std::vector<uint64_t> OccurrenceIndex::QueryRay(const RayQuery& query) const {
  return SearchOccurrences(
      *this, [&](const auto& tree) { return CollectOnRay(tree, query); },
      [&](const ItemBoxTree& tree, const cgmath::Affine3<double>& transform) {
        return CollectOnRayTransformed(tree, transform, query);
      },
      [&](const cgmath::BBox3<double>& box) { return RayHitsBox(query, box); });
}

std::vector<uint64_t> OccurrenceIndex::QueryBox(const cgmath::BBox3<double>& world_box) const {
  return SearchOccurrences(
      *this, [&](const auto& tree) { return CollectInBox(tree, world_box); },
      [&](const ItemBoxTree& tree, const cgmath::Affine3<double>& transform) {
        return CollectInBoxTransformed(tree, transform, world_box);
      },
      [&](const cgmath::BBox3<double>& box) { return BoxesOverlap(box, world_box); });
}

std::vector<uint64_t> OccurrenceIndex::QueryScreenSquare(const ScreenSquare& square) const {
  return SearchOccurrences(
      *this, [&](const auto& tree) { return CollectInSquare(tree, square); },
      [&](const ItemBoxTree& tree, const cgmath::Affine3<double>& transform) {
        return CollectInSquareTransformed(tree, transform, square);
      },
      [&](const cgmath::BBox3<double>& box) { return square.Overlaps(box); });
}

std::vector<uint64_t> OccurrenceIndex::FindNear(const NearQuery& query) const {
  return SearchOccurrences(
      *this, [&](const auto& tree) { return tree.FindNear(query.point, query.radius); },
      [&](const ItemBoxTree& tree, const cgmath::Affine3<double>& transform) {
        return tree.FindNearTransformed(query.point, query.radius, transform);
      },
      [&](const cgmath::BBox3<double>& box) { return geometry::PointNearBox(box, query.point, query.radius); });
}

}  // namespace viewport::detail
