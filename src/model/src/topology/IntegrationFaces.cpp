// Geometry integration: the faces of the result take over the old faces' attributes, and stray faces go.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {
namespace {

constexpr double kWithinGrowth = 2e-9;

bool ValidPolygons(const PolygonSet& polygons) {
  return extrusion::ValidatePolygon(polygons).has_value();
}

// Every corner of `inner` lies within `outer`, bounds included.
bool BoxHolds(const cgmath::BBox3<double>& outer, const cgmath::BBox3<double>& inner) {
  return outer.Contains(inner.min) && outer.Contains(inner.max);
}

// Reverses the face's loops in place: each loop's edge uses in the other order, each use the other way.
void ReverseFaceLoops(MutationWriter& writer, std::span<const EntityId> loops) {
  for (const EntityId loop : loops) {
    auto& uses = writer.Edit(loop).payload.Get<LoopRecord>().edge_uses;
    // A loop a, b, c with all uses forward becomes c, b, a with all uses reversed. Both changes
    // are needed: the order alone would leave uses that no longer join end to end.
    std::ranges::reverse(uses);
    // The ids are copied, so the walk does not rest on the stored list while the writer edits the
    // uses.
    for (const EntityId use : std::vector<EntityId>(uses.begin(), uses.end())) {
      bool& reversed = writer.Edit(use).payload.Get<EdgeUseRecord>().reversed;
      reversed = !reversed;
    }
  }
}

// One side of an edge on a region's boundary, running around the region as its seed face's normal turns.
struct BoundaryHalfEdge {
  // `from` and `to` already include the direction of the use and of the face, so a walk can go
  // from one half-edge's `to` to the next one's `from`.
  EntityId edge;
  EntityId from;
  EntityId to;
};

}  // namespace

// Runs the cheap tests first: bounding boxes, then every inner corner against the outer plane, and
// the costly coverage test last. The outer polygons must be valid, since the plane is built from
// them.
bool PolygonsWithin(const PolygonSet& outer, const PolygonSet& inner) {
  const cgmath::BBox3<double> reach = geometry::GrowSearchBox(PolygonsBounds(outer), kWithinGrowth);
  if (!BoxHolds(reach, PolygonsBounds(inner))) return false;
  const Plane plane = MakePolygonFrame(outer);
  for (const auto& loop : inner) {
    if (!std::ranges::all_of(loop, [&](const Point3& point) { return plane.Contains(point); })) return false;
  }
  return extrusion::Covered(inner, outer, plane);
}

const std::optional<Plane>& FacePlaneCache::PlaneOf(const ModelState& state, EntityId face) {
  // A face without valid polygons keeps its empty entry, so the failure is remembered as well. An
  // entry is not refreshed: use a cache only while the loops of its faces stay unchanged.
  const auto [entry, made] = planes_.try_emplace(face);
  if (made) {
    const PolygonSet polygons = FaceLoopPolygons(state, face, {});
    if (ValidPolygons(polygons)) entry->second = MakePolygonFrame(polygons);
  }
  return entry->second;
}

// Pairs faces in two passes: the index is searched for every old face first, and the writer
// changes faces only afterwards. Several new faces may inherit from one old face, but each takes
// over at most one.
void IntegrationContext::AssignNewFaces() {
  const FaceIndex& index = state->GetFaceIndex(context);
  std::map<EntityId, std::vector<const InputFaceCopy*>> candidates;
  for (const InputFaceCopy& copy : face_copies) {
    for (const EntityId face : index.FindFacesInBox(PolygonsBounds(copy.polygons), {})) {
      candidates[face].push_back(&copy);
    }
  }

  for (const auto& [face, olds] : candidates) {
    const PolygonSet polygons = FaceLoopPolygons(*state, face, {});
    if (!ValidPolygons(polygons)) continue;
    const InputFaceCopy* taken = nullptr;
    bool in_outer_boundary = false;
    for (const InputFaceCopy* old : olds) {
      // The first old face that holds the whole new face wins, in the order of face_copies.
      if (PolygonsWithin(old->polygons, polygons)) {
        taken = old;
        break;
      }
      // Only the outer polygon is passed, so the old face counts as if its holes were filled.
      if (!in_outer_boundary) in_outer_boundary = PolygonsWithin({old->polygons[0]}, polygons);
    }

    if (taken == nullptr) {
      // Within an old face's outer boundary but not the face: the face lies in one of its holes.
      if (!in_outer_boundary || face.GetValue() < id_boundary) continue;
      // A face in an old hole may stay if a nearby face covers it.
      const bool covered = std::ranges::any_of(
          nearby_faces, [&](const auto& nearby) { return PolygonsWithin(nearby.second, polygons); });
      if (!covered) writer.DeleteFaceWithLoops(face);
      continue;
    }

    replacements[taken->face].push_back(face);
    inherited_faces.insert(face);
    // The whole old record is taken except for its loops, which have to remain those of the new
    // face.
    FaceRecord payload = taken->record;
    payload.loops = writer.Read(face).payload.Get<FaceRecord>().loops;
    // Opposite normals mean the new face looks the other way. Reversing its loops gives it the old
    // face's facing, so that sides and attributes still match.
    if (cgmath::Dot(MakePolygonFrame(polygons).normal, MakePolygonFrame(taken->polygons).normal) < 0) {
      ReverseFaceLoops(writer, payload.loops);
    }
    writer.Edit(face).payload.Get<FaceRecord>() = std::move(payload);
  }
}

void IntegrationContext::RemoveStrayFaces() {
  struct NearbyBox {
    cgmath::BBox3<double> box;
    const PolygonSet* polygons;
  };
  std::vector<NearbyBox> nearby_boxes;
  for (const auto& [face, polygons] : nearby_faces) {
    // The grown boxes are made once here, so most faces can be ruled out below without a polygon
    // test.
    nearby_boxes.push_back({geometry::GrowSearchBox(PolygonsBounds(polygons), kWithinGrowth), &polygons});
  }

  std::vector<EntityId> strays;
  for (const EntityId face : state->contexts[context].faces.ToVector()) {
    // Only live faces numbered from id_boundary on that inherited nothing can be strays.
    if (face.GetValue() < id_boundary || writer.Read(face).deleted || inherited_faces.contains(face)) continue;
    const PolygonSet polygons = FaceLoopPolygons(*state, face, {});
    if (!ValidPolygons(polygons)) continue;
    const cgmath::BBox3<double> bounds = PolygonsBounds(polygons);
    const bool covered = std::ranges::any_of(nearby_boxes, [&](const NearbyBox& nearby) {
      return BoxHolds(nearby.box, bounds) && PolygonsWithin(*nearby.polygons, polygons);
    });
    if (!covered) strays.push_back(face);
  }
  // All strays are due for deletion at first. Only the copy mode below takes some out again.
  std::set<EntityId> stray_set(strays.begin(), strays.end());

  if (mode == IntegrationMode::kCopy && !strays.empty()) {
    std::set<EntityId> copied_edges;
    for (const InputEdgeCopy& copy : edge_copies) {
      // An input edge may have been split into several pieces, and each piece counts as copied.
      const std::vector<EntityId>& pieces = replacements[copy.edge];
      copied_edges.insert(pieces.begin(), pieces.end());
    }
    FacePlaneCache planes;
    std::set<EntityId> processed;
    for (const EntityId seed : strays) {
      if (processed.contains(seed)) continue;
      const std::optional<Plane> seed_plane = planes.PlaneOf(*state, seed);
      if (!seed_plane) continue;

      // The coplanar region around the seed, across edges that are not copied, and the half-edges around it.
      std::set<EntityId> region{seed};
      std::vector<EntityId> work{seed};
      std::vector<BoundaryHalfEdge> boundary;
      // Indexed because `work` grows inside the loop as neighbours join the region.
      for (size_t i = 0; i < work.size(); ++i) {
        const EntityId face = work[i];
        const std::optional<Plane>& plane = planes.PlaneOf(*state, face);
        // A face that looks against the seed has its loops running the other way around, which the
        // half-edge direction below makes up for.
        const bool opposed = plane && cgmath::Dot(plane->normal, seed_plane->normal) < 0;
        for (const EntityId loop : writer.Read(face).payload.Get<FaceRecord>().loops) {
          for (const EntityId use : writer.Read(loop).payload.Get<LoopRecord>().edge_uses) {
            const EdgeUseRecord& along = writer.Read(use).payload.Get<EdgeUseRecord>();
            const EntityId edge = along.edge;
            // A copied edge is always boundary, even with a coplanar face beyond it, so the region
            // never spreads across one.
            if (!copied_edges.contains(edge)) {
              bool inside = false;
              const std::span<const EntityId> at = state->EdgeUsesAtEdge(context, edge);
              for (const EntityId other : std::vector<EntityId>(at.begin(), at.end())) {
                const EntityRecord& record = writer.Read(other);
                const EntityId neighbour = record.payload.Get<EdgeUseRecord>().face;
                if (record.deleted || neighbour == face) continue;
                const std::optional<Plane>& neighbour_plane = planes.PlaneOf(*state, neighbour);
                if (!neighbour_plane || !neighbour_plane->Coincides(*seed_plane)) continue;
                const PolygonSet loops = FaceLoopPolygons(*state, neighbour, {});
                const bool flat = std::ranges::all_of(loops, [&](const auto& points) {
                  return std::ranges::all_of(points, [&](const Point3& p) { return seed_plane->Contains(p); });
                });
                if (!flat) continue;
                // Set even if the neighbour is already in the region: an edge between two of its
                // faces is interior and gives no half-edge.
                inside = true;
                if (region.insert(neighbour).second) work.push_back(neighbour);
              }
              if (inside) continue;
            }
            const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
            // The edge is taken from start to end when both flags agree. A forward use in a face
            // that looks with the seed does so, and so does a reversed use in an opposed face.
            boundary.push_back(opposed == along.reversed ? BoundaryHalfEdge{edge, record.start, record.end}
                                                         : BoundaryHalfEdge{edge, record.end, record.start});
          }
        }
      }

      // The largest loop the half-edges make decides whether copied edges bound the region.
      std::map<EntityId, std::vector<size_t>> leaving;
      // Lists the half-edges by the vertex they leave, so the walk finds its next step without a
      // search through the whole boundary.
      for (size_t k = 0; k < boundary.size(); ++k) leaving[boundary[k].from].push_back(k);
      std::vector<bool> walked(boundary.size(), false);
      double best_area = -1.0;
      bool best_copied = true;
      for (size_t start = 0; start < boundary.size(); ++start) {
        if (walked[start]) continue;
        Vector3 area_vector{0, 0, 0};
        bool copied = true;
        for (std::optional<size_t> at = start; at;) {
          const BoundaryHalfEdge& half = boundary[*at];
          walked[*at] = true;
          const Point3& from = writer.Read(half.from).payload.Get<VertexRecord>().position;
          const Point3& to = writer.Read(half.to).payload.Get<VertexRecord>().position;
          // The cross products add up to twice the loop's area: a unit square gives 2. The factor
          // does not matter, since the sums are only compared with each other and with 0.
          area_vector = area_vector + cgmath::Cross(from - seed_plane->origin, to - seed_plane->origin);
          copied = copied && copied_edges.contains(half.edge);
          at.reset();
          // Takes the first half-edge not yet walked. As each is walked once, the walk ends when
          // none is left at the vertex.
          for (const size_t next : leaving[half.to]) {
            if (!walked[next]) {
              at = next;
              break;
            }
          }
        }
        const double area = std::abs(cgmath::Dot(area_vector, seed_plane->normal));
        // A hole's loop is smaller than the outline around it, so the largest loop stands for the
        // outline. Starting from -1 lets even a loop of area 0 be taken.
        if (area > best_area) {
          best_area = area;
          best_copied = copied;
        }
      }
      // A region without a boundary, or with one of area 0, does not count as bounded.
      const bool bounded_by_copies = best_area > 0 && best_copied;
      for (const EntityId face : region) {
        // The region may also hold faces that are not strays; they help to find its outline but
        // are left as they are.
        if (!stray_set.contains(face)) continue;
        processed.insert(face);
        // An outline made wholly of copied edges saves the region's strays from deletion; a single
        // other edge in it does not.
        if (bounded_by_copies) stray_set.erase(face);
      }
    }
  }

  for (const EntityId face : stray_set) writer.DeleteFaceWithLoops(face);
}

}  // namespace model::detail
