// Finds the items of a query scene's occurrences by world position: first the occurrences through a tree of their
// world boxes, then the items through each context's own tree, in context coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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
  // The occurrences with items of the index's kind, by position in the scene's list, and a tree of their world
  // boxes: the context's bounds under the base transform, widened to every camera turn for a facing occurrence,
  // so that camera changes never invalidate the index. Shared by the scenes whose members keep their boxes.
  struct Members {
    geometry::BoxTree tree;
    std::vector<uint64_t> occurrences;
  };

  // The scene's occurrences and their item numbers, not owned; null until built.
  const OccurrenceList* occurrence_list = nullptr;
  const std::vector<ItemNumbers>* numbers = nullptr;
  bool faces_kind = false;
  std::shared_ptr<const Members> members;

  // Takes the occurrences whose geometry has items of the index's kind.
  void Build(const OccurrenceList& occurrences, const std::vector<ItemNumbers>& item_numbers, bool faces);
  // The same as Build for occurrences that differ from those `previous` indexes only in the geometry of the
  // occurrences `changed` (ascending): shares its members, refitting the boxes that changed, unless an occurrence
  // gained or lost all items of the kind.
  void Carry(const OccurrenceIndex& previous, const OccurrenceList& occurrences,
             const std::vector<ItemNumbers>& item_numbers, std::span<const uint64_t> changed);
  // The positions of the member occurrences, ascending.
  [[nodiscard]] std::span<const uint64_t> MemberOccurrences() const;

  [[nodiscard]] std::vector<uint64_t> QueryRay(const RayQuery& query) const;
  [[nodiscard]] std::vector<uint64_t> QueryBox(const cgmath::BBox3<double>& world_box) const;
  [[nodiscard]] std::vector<uint64_t> QueryScreenSquare(const ScreenSquare& square) const;
  // The items whose world boxes the point reaches (geometry::PointNearBox with the radius).
  [[nodiscard]] std::vector<uint64_t> FindNear(const NearQuery& query) const;
};

}  // namespace viewport::detail
