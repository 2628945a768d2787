// The cached face index of one drawing context: its live faces' loop polygons and a box tree over their bounds.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/DynamicBoxTree.h"
#include "core/detail/FlatMap.h"
#include "core/detail/PlanarPolygon.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Id.h"
#include "model/IdHash.h"

namespace model::detail {

// How far a face search grows its box on every side, so that rounding never drops a face that touches it.
inline constexpr double kFaceSearchGrowth = 2e-9;

// One slot per drawing context, held by the model state and brought up to date by ModelState::GetFaceIndex. The
// model state tells a valid slot of every member-list change of its context; the next request re-reads only the
// faces those changes reach, so a local edit costs a local update. A slot that is not valid is built from the
// context's face list on its next request.
struct FaceIndex {
  bool valid = false;
  // Each live face's loops, the outer loop first, in the context's own coordinates.
  FlatMap<EntityId, PolygonSet> polygons;
  // Each live face's box of all its loop points.
  DynamicBoxTree tree;
  // Changes noted since the last update: the member list and the id that entered, left or changed in it.
  std::vector<std::pair<ListNumber, EntityId>> pending;

  // Called by the model state for its context; a note on a slot that is not valid is dropped.
  void NoteChange(ListNumber list, EntityId id);
  // The next request builds the slot afresh.
  void Invalidate();

  [[nodiscard]] size_t FaceCount() const { return tree.Size(); }
  // The loops of an indexed face; a face that is not indexed fails a CHECK.
  [[nodiscard]] const PolygonSet& PolygonsOf(EntityId face) const;

  // The faces, ascending, whose boxes overlap `box` (given in the caller's frame) grown by 2e-9 on every side and
  // then carried by `transform` into the context's frame. Touching boxes overlap.
  [[nodiscard]] std::vector<EntityId> FindFacesInBox(const cgmath::BBox3<double>& box,
                                                     const cgmath::Affine3<double>& transform) const;
  // The faces, ascending, whose boxes, carried by `transform` from the context's frame into the caller's and
  // projected into `frame`, overlap the 2D bounds of the polygons' projected points grown by 2e-9. Polygons
  // without points give every indexed face.
  [[nodiscard]] std::vector<EntityId> FindFacesOverlappingPolygons(const PolygonSet& polygons, const Plane& frame,
                                                                   const cgmath::Affine3<double>& transform) const;
};

}  // namespace model::detail
