// The face index's change notes and its two proximity queries.
#include "core/detail/FaceIndex.h"

#include <algorithm>
#include <limits>

#include "core/detail/Check.h"
#include "foundation/geometry/SearchBox.h"

namespace model::detail {
namespace {

// Past this many notes beyond the number of faces, building the slot afresh costs less than following them.
constexpr size_t kFaceNoteSlack = 64;

// It starts inverted, each minimum at plus infinity and each maximum at minus infinity, so the
// first point grown sets all four bounds without a special case.
struct FaceIndexRect {
  double min_u = std::numeric_limits<double>::infinity();
  double min_v = std::numeric_limits<double>::infinity();
  double max_u = -std::numeric_limits<double>::infinity();
  double max_v = -std::numeric_limits<double>::infinity();

  // std::min and std::max keep their first argument when the comparison fails, so a NaN coordinate
  // leaves the bounds as they were.
  void Grow(const cgmath::Point2<double>& p) {
    min_u = std::min(min_u, p.x);
    min_v = std::min(min_v, p.y);
    max_u = std::max(max_u, p.x);
    max_v = std::max(max_v, p.y);
  }
  // Closed, and a NaN never separates.
  bool Overlaps(const FaceIndexRect& other) const {
    return !(min_u > other.max_u || other.min_u > max_u || min_v > other.max_v || other.min_v > max_v);
  }
};

}  // namespace

void FaceIndex::NoteChange(ListNumber list, EntityId id) {
  if (!valid) return;
  // With 10 faces in the tree the limit is 74: a note that finds 75 pending drops them all and
  // marks the index for a whole rebuild. Later notes then return at once, since the rebuild reads
  // every face anyway.
  if (pending.size() > tree.Size() + kFaceNoteSlack) {
    Invalidate();
    return;
  }
  pending.emplace_back(list, id);
}

void FaceIndex::Invalidate() {
  valid = false;
  pending.clear();
}

// The face must be indexed, or the check fails. The reference points into the index's own entry,
// which the next build or update may replace.
const PolygonSet& FaceIndex::PolygonsOf(EntityId face) const {
  const PolygonSet* found = polygons.Find(face);
  QUARVEL_CHECK(found != nullptr, "src\\model\\src\\topology\\FaceIndex", "face {} is not in the face index",
                face.GetValue());
  return *found;
}

std::vector<EntityId> FaceIndex::FindFacesInBox(const cgmath::BBox3<double>& box,
                                                const cgmath::Affine3<double>& transform) const {
  // The margin is added before the transform, so it is measured in the box's own space. Here
  // `transform` leads from the query to the indexed boxes; in FindFacesOverlappingPolygons it
  // leads from the indexed boxes to the frame.
  const cgmath::BBox3<double> query = transform.TransformBox(geometry::GrowSearchBox(box, kFaceSearchGrowth));
  return tree.Collect([&](const cgmath::BBox3<double>& item) { return geometry::SearchBoxesOverlap(item, query); });
}

std::vector<EntityId> FaceIndex::FindFacesOverlappingPolygons(const PolygonSet& polygons, const Plane& frame,
                                                              const cgmath::Affine3<double>& transform) const {
  FaceIndexRect query;
  bool any_point = false;
  for (const auto& polygon : polygons) {
    for (const cgmath::Point3<double>& point : polygon) {
      query.Grow(frame.Project(point));
      any_point = true;
    }
  }
  // Without a point the rectangle would still be inverted and match nothing, so a query without
  // points returns every face instead.
  if (!any_point) return tree.Collect([](const cgmath::BBox3<double>&) { return true; });
  query.min_u -= kFaceSearchGrowth;
  query.min_v -= kFaceSearchGrowth;
  query.max_u += kFaceSearchGrowth;
  query.max_v += kFaceSearchGrowth;

  return tree.Collect([&](const cgmath::BBox3<double>& box) {
    FaceIndexRect projected;
    // All eight corners are needed, as any of them can be outermost after the transform. The
    // rectangle bounds the box rather than the face, so the result holds candidates.
    for (int corner = 0; corner < 8; ++corner) projected.Grow(frame.Project(transform(box.Corner(corner))));
    return projected.Overlaps(query);
  });
}

}  // namespace model::detail
