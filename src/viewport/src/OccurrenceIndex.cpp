// The occurrence indices of a query scene: building them and their two-level searches.
#include "detail/OccurrenceIndex.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
  // An index that was never built finds nothing.
  if (index.occurrence_list == nullptr || !index.members) return found;
  // The same callable walks the index tree here and an item tree below, so it has to accept both
  // tree types.
  for (const size_t member : plain_walk(index.members->tree)) {
    // The tree numbers members, not occurrences. If only occurrences 0 and 2 have live items,
    // member 1 is occurrence 2.
    const uint64_t position = index.members->occurrences[member];
    const QueryOccurrence& occurrence = (*index.occurrence_list)[position];
    const QueryGeometry& items = *occurrence.geometry;
    const ItemBoxTree& tree = index.faces_kind ? items.face_tree : items.edge_tree;
    const ItemNumbers& numbers = (*index.numbers)[position];
    const uint64_t first = index.faces_kind ? numbers.first_face : numbers.first_edge;
    // At the identity the item boxes already are world boxes, so the walk's answer needs no second
    // test.
    if (IsExactIdentity(occurrence.transform)) {
      for (const size_t item : plain_walk(tree)) found.push_back(first + item);
      continue;
    }
    for (const size_t item : carried_walk(tree, occurrence.transform)) {
      // Carrying a box can enlarge it. A segment from (0,0) to (1,1) turned by 45 degrees has no
      // width, while its carried box is about 1.41 wide, so the bounds are taken from the mapped
      // geometry instead.
      const cgmath::BBox3<double> exact = index.faces_kind
                                              ? TransformedPolylineBounds(items.faces[item], occurrence.transform)
                                              : TransformedEdgeBounds(items.edges[item], occurrence.transform);
      if (reaches(exact)) found.push_back(first + item);
    }
  }
  return found;
}

// The occurrence's world box in an index of faces or edges; none when it has no live item of that kind.
std::optional<cgmath::BBox3<double>> MemberBox(const QueryOccurrence& occurrence, bool faces) {
  const QueryGeometry& items = *occurrence.geometry;
  if ((faces ? items.live_faces : items.live_edges) == 0) return std::nullopt;
  cgmath::BBox3<double> box = occurrence.base_transform.TransformBox(faces ? items.face_bounds : items.edge_bounds);
  // Searches map items by `transform`, but this box starts from `base_transform`. For a facing
  // occurrence it must still cover the turned items, or the index walk would skip them.
  if (occurrence.facing) box = camera::FaceCameraBounds(occurrence.facing->pivot, box);
  return box;
}

}  // namespace

// A true answer makes SearchOccurrences skip both the mapping and the exact test, so a transform
// that moves anything must not pass.
bool IsExactIdentity(const cgmath::Affine3<double>& transform) {
  return transform == cgmath::Affine3<double>{};
}

// Keeps pointers to both arguments, so they must outlive the index or be replaced by another Build
// or Carry. `item_numbers` is read by occurrence position and needs an entry for each member.
void OccurrenceIndex::Build(const OccurrenceList& occurrences, const std::vector<ItemNumbers>& item_numbers,
                            bool faces) {
  occurrence_list = &occurrences;
  numbers = &item_numbers;
  faces_kind = faces;
  auto built = std::make_shared<Members>();
  std::vector<cgmath::BBox3<double>> boxes;
  for (uint64_t i = 0; i < occurrences.size(); ++i) {
    const std::optional<cgmath::BBox3<double>> box = MemberBox(occurrences[i], faces);
    if (!box) continue;
    // Both lists grow together, so slot k of the tree belongs to `occurrences[k]`. Positions are
    // added in ascending order, which Carry's binary search relies on.
    built->occurrences.push_back(i);
    boxes.push_back(*box);
  }
  built->tree.Build(std::move(boxes));
  members = std::move(built);
}

// Takes over the previous index for a list whose positions still mean the same occurrences.
// `changed` must name each position whose box or live state may differ, because the others are not
// looked at.
void OccurrenceIndex::Carry(const OccurrenceIndex& previous, const OccurrenceList& occurrences,
                            const std::vector<ItemNumbers>& item_numbers, std::span<const uint64_t> changed) {
  occurrence_list = &occurrences;
  numbers = &item_numbers;
  faces_kind = previous.faces_kind;
  members = previous.members;
  if (!members) return Build(occurrences, item_numbers, faces_kind);
  std::shared_ptr<Members> refitted;
  for (const uint64_t position : changed) {
    const std::optional<cgmath::BBox3<double>> box = MemberBox(occurrences[position], faces_kind);
    const auto member = std::ranges::lower_bound(members->occurrences, position);
    const bool was_member = member != members->occurrences.end() && *member == position;
    // Gaining or losing a member would shift the slots after it: with members 0, 2 and 5, dropping
    // 2 moves 5 from slot 2 to slot 1. That calls for a full build, and any copy made so far is
    // dropped.
    if (box.has_value() != was_member) return Build(occurrences, item_numbers, faces_kind);
    if (!box) continue;
    const auto slot = static_cast<size_t>(member - members->occurrences.begin());
    if (members->tree.boxes[slot] == *box) continue;
    // `members` is shared with the previous index, so it is copied before the first write. Later
    // changes go into the same copy, and if no box differs the sharing simply continues.
    if (!refitted) refitted = std::make_shared<Members>(*members);
    refitted->tree.boxes[slot] = *box;
  }
  if (!refitted) return;
  // The node bounds derive from the item boxes, so they must be refitted before a search uses the
  // tree, or moved members could be missed.
  refitted->tree.Refit();
  members = std::move(refitted);
}

// The span points into the shared members and must not be used after they are released, which a
// later Build or Carry can cause.
std::span<const uint64_t> OccurrenceIndex::MemberOccurrences() const {
  if (!members) return {};
  return members->occurrences;
}

// The three callables must express the same query: an item that the first two walks drop never
// reaches the exact test.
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
