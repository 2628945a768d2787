// The isolation test's search over the input's own edges and faces.
#include "topology/detail/InputItemSearch.h"

#include <algorithm>

#include "core/detail/FaceIndex.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {

InputItemSearch::InputItemSearch(std::span<const InputEdgeCopy> edges, std::span<const InputFaceCopy> faces) {
  edges_.reserve(edges.size());
  for (const InputEdgeCopy& edge : edges) {
    edges_.emplace_back(edge.edge, cgmath::BBox3<double>::FromCorners(edge.start_point, edge.end_point));
  }
  faces_.reserve(faces.size());
  for (const InputFaceCopy& face : faces) faces_.emplace_back(face.face, PolygonsBounds(face.polygons));
  // Both lists must stay ascending by id, because Overlapping finds a candidate's box by binary
  // search.
  std::ranges::sort(edges_, {}, &ItemBoxes::value_type::first);
  std::ranges::sort(faces_, {}, &ItemBoxes::value_type::first);

  ItemBoxes all;
  all.reserve(edges_.size() + faces_.size());
  all.insert(all.end(), edges_.begin(), edges_.end());
  all.insert(all.end(), faces_.begin(), faces_.end());
  // The cell size follows the edges alone, although the one grid holds edges and faces.
  grid_.FitCellSize(edges_);
  grid_.cells.Reserve(all.size());
  grid_.Build(all);
}

std::vector<EntityId> InputItemSearch::EdgesInBox(const cgmath::BBox3<double>& box) const {
  return Overlapping(edges_, box);
}

std::vector<EntityId> InputItemSearch::FacesInBox(const cgmath::BBox3<double>& box) const {
  // The box is widened for faces only; EdgesInBox searches with the box as given.
  return Overlapping(faces_, geometry::GrowSearchBox(box, kFaceSearchGrowth));
}

// The grid only proposes ids; each one still has to pass the box test in `keep`.
std::vector<EntityId> InputItemSearch::Overlapping(const ItemBoxes& items, const cgmath::BBox3<double>& box) const {
  std::vector<EntityId> found;
  const auto keep = [&](const ItemBoxes::value_type& item) {
    if (geometry::SearchBoxesOverlap(item.second, box)) found.push_back(item.first);
  };
  const std::optional<std::vector<EntityId>> candidates = grid_.Query(box);
  if (!candidates) {
    // When the grid gives no candidate list, every item is tested instead, so the answer is slower
    // but complete.
    std::ranges::for_each(items, keep);
    return found;
  }
  for (const EntityId id : *candidates) {
    const auto at = std::ranges::lower_bound(items, id, {}, &ItemBoxes::value_type::first);
    // The grid also returns ids of the other kind, for instance faces during an edge search. They
    // are not in `items` and drop out here.
    if (at != items.end() && at->first == id) keep(*at);
  }
  return found;
}

}  // namespace model::detail
