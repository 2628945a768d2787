// The ordinary construction: base face, cap or landing remainders, one wall per edge, partition strips, and the
// attached faces rebuilt around the walls that lie in their planes.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "core/detail/ModelState.h"
#include "core/detail/TextureMapping.h"
#include "extrusion/detail/RegionSelection.h"
#include "model/Material.h"
#include "model/StopCheck.h"
#include "pushpull/detail/ExtrudePlanner.h"
#include "pushpull/detail/PlannerGeometry.h"

namespace model::detail {
namespace {

// Below this length a plane's normal, after removing the planes accepted before it, counts as parallel to them.
constexpr double kDependentPlane = 0.001;

// Attached faces together with the new walls that lie along them, rebuilt as one region. Groups
// that share a face are merged first, so that no face is rebuilt twice.
struct WallGroup {
  std::set<EntityId> faces;
  std::vector<PolygonSet> walls;
};

// Normals are expected to have unit length, because Displace compares what is left of them with
// kDependentPlane.
struct PlaneConstraint {
  Point3 origin;
  Vector3 normal;
};

PolygonSet Reversed(PolygonSet polygon) {
  ReversePolygons(polygon);
  return polygon;
}

// Accepts the edge in either direction, since neighbouring faces usually run along a shared edge
// in opposite ways. Both ends must be consecutive corners; a longer edge that merely contains the
// segment does not match.
bool EdgeOfLoops(const PolygonSet& loops, const Point3& p, const Point3& q) {
  for (const auto& loop : loops) {
    for (size_t m = 0; m < loop.size(); ++m) {
      const Point3& r0 = loop[m];
      const Point3& r1 = loop[(m + 1) % loop.size()];
      if ((SamePoint(p, r0) && SamePoint(q, r1)) || (SamePoint(q, r0) && SamePoint(p, r1))) return true;
    }
  }
  return false;
}

// The point nearest to `start` on every plane that is not (nearly) parallel to the ones accepted before it.
Point3 Displace(const Point3& start, std::span<const PlaneConstraint> planes) {
  // Each normal is made perpendicular to those accepted before, so a later step never leaves an
  // earlier plane. Take start (0,0,2), the plane z = 2, then a plane through the origin with
  // normal (0.8,0,0.6). The first step is 0; for the second r is -1.2 and the remaining length
  // 0.8, so x moves by -1.5. The point (-1.5,0,2) lies on both planes.
  Vector3 displacement{};
  std::vector<std::pair<Vector3, double>> accepted;
  for (const PlaneConstraint& plane : planes) {
    Vector3 n = plane.normal;
    double r = cgmath::Dot(plane.origin - start, n);
    for (const auto& [u, d] : accepted) {
      const double c = cgmath::Dot(n, u);
      n = n - u * c;
      r -= c * d;
    }
    const double length = cgmath::Length(n);
    // A nearly parallel plane adds no direction of its own, and dividing by its tiny remainder
    // would throw the point far away. The plane accepted earlier wins.
    if (length < kDependentPlane) continue;
    const Vector3 u = n / length;
    const double d = r / length;
    displacement = displacement + u * d;
    accepted.emplace_back(u, d);
  }
  return start + displacement;
}

}  // namespace

std::expected<void, ModelError> ExtrudePlanner::BuildOrdinaryExtrusion() {
  const Vector3 n = face_frame_.normal;
  const Vector3 v = n * distance_;
  const PlannedFace source = FacePolygons(face_.GetId());
  // The source is replaced even when a base is kept, because the base is published as a new
  // polygon.
  plan_.replaced_faces.insert(face_.GetId());
  plan_.tee_junction = tee_junction_;
  plan_.has_partitions = !partition_faces_.empty();
  if (only_hole_neighbours_) {
    for (size_t l = 1; l < face_loops_.size(); ++l) {
      const auto& loop = face_loops_[l];
      for (size_t i = 0; i < loop.size(); ++i) {
        // These segments go back to model coordinates here, while the polygons built in this
        // method stay in the transformed space.
        plan_.inner_loop_edges.push_back({inverse_transform_.TransformPoint(loop[i]),
                                          inverse_transform_.TransformPoint(loop[(i + 1) % loop.size()])});
      }
    }
  }
  const bool keeps_base = KeepsBaseFace();
  if (keeps_base) {
    PlannedFace base = source;
    // With a base the result has a front and a back, which must face apart. Pulled by 2, the base
    // is turned round and the cap keeps the source's direction; pushed by -2, the base keeps it
    // and the cap is turned.
    base.loops = distance_ > 0.0 ? Reversed(face_loops_) : face_loops_;
    base.attributes.uv_transform = MovedUvTransform({}, distance_ > 0.0);
    plan_.polygons.push_back(std::move(base));
  }

  // Which attached faces run along each edge, and the plane each edge's wall lies in.
  std::vector<std::vector<std::set<EntityId>>> attachments(face_loops_.size());
  for (size_t l = 0; l < face_loops_.size(); ++l) {
    const auto& loop = face_loops_[l];
    attachments[l].resize(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) {
      if (StopRequested()) return std::unexpected(StoppedError());
      for (const EntityId f : attached_faces_) {
        if (EdgeOfLoops(FacePolygons(f).loops, loop[i], loop[(i + 1) % loop.size()])) attachments[l][i].insert(f);
      }
    }
  }
  std::map<EntityId, Plane> plane_cache;
  const auto edge_plane = [&](size_t l, size_t i) -> PlaneConstraint {
    const auto& loop = face_loops_[l];
    const std::set<EntityId>& attached = attachments[l][i];
    // An attached face is merely close to perpendicular, so its real plane is used and the new
    // wall can join it. An edge without one gets the plane through it that is perpendicular to the
    // face.
    if (!attached.empty()) {
      const EntityId first = *attached.begin();
      auto found = plane_cache.find(first);
      if (found == plane_cache.end())
        found = plane_cache.emplace(first, MakePolygonFrame(FacePolygons(first).loops)).first;
      return {found->second.origin, found->second.normal};
    }
    const Point3& p = loop[i];
    const Point3& q = loop[(i + 1) % loop.size()];
    return {p, cgmath::Normalized(cgmath::Cross(q - p, n))};
  };
  PolygonSet moved = face_loops_;
  for (size_t l = 0; l < face_loops_.size(); ++l) {
    const size_t count = face_loops_[l].size();
    for (size_t i = 0; i < count; ++i) {
      // The cap's plane comes first so that the distance is kept, as Displace drops later planes
      // that depend on earlier ones. Along a straight run of two edges both side planes agree, and
      // the second adds nothing. The index wraps, so corner 0 uses the last edge.
      const PlaneConstraint planes[] = {
          {face_frame_.origin + v, n}, edge_plane(l, (i + count - 1) % count), edge_plane(l, i)};
      moved[l][i] = Displace(face_loops_[l][i] + v, planes);
    }
  }

  if (landing_faces_.empty()) {
    // Taken before the cap is appended, so it is the position that ApplyExtrusionPlan uses to find
    // the published face.
    plan_.cap_index = plan_.polygons.size();
    const bool reversed = keeps_base && distance_ < 0.0;
    PlannedFace cap = source;
    cap.loops = reversed ? Reversed(moved) : moved;
    cap.attributes.uv_transform = MovedUvTransform(v, reversed);
    plan_.polygons.push_back(std::move(cap));
  } else {
    plan_.preview.cap_removed = true;
    for (const EntityId landing : landing_faces_) {
      plan_.replaced_faces.insert(landing);
      const PlannedFace& face = FacePolygons(landing);
      const Plane frame = MakePolygonFrame(face.loops);
      const ProjectedFacePolygon in_face(face.loops, frame), in_moved(moved, frame);
      // Keeps the part of the landing face outside the moved outline, with that face's own
      // attributes. A 4 by 4 face hit by a 1 by 1 outline inside it keeps an area of 15 with a
      // hole. A face that is covered completely leaves no region and just disappears.
      auto regions = extrusion::SelectValidRegions(
          {face.loops, moved}, frame, [&](cgmath::Point2<double> p) { return in_face.Holds(p) && !in_moved.Holds(p); });
      if (!regions) return std::unexpected(std::move(regions.error()));
      for (PolygonSet& region : *regions) plan_.polygons.push_back({std::move(region), face.attributes});
    }
  }

  // Walls take over material and layer alone; the source's mapping and plugin data do not carry
  // over, and a wall is visible even if the source is hidden.
  const PlannedFaceAttributes wall_attributes{.material = source.attributes.material,
                                              .hidden = false,
                                              .uv_transform = {},
                                              .plugin_data = {},
                                              .layer = source.attributes.layer};
  std::vector<WallGroup> groups;
  std::map<EntityId, std::vector<PolygonSet>> partition_walls;
  for (size_t l = 0; l < face_loops_.size(); ++l) {
    const auto& loop = face_loops_[l];
    for (size_t i = 0; i < loop.size(); ++i) {
      const size_t next = (i + 1) % loop.size();
      PolygonSet wall{{loop[i], loop[next], moved[l][next], moved[l][i]}};
      const std::set<EntityId>& attached = attachments[l][i];
      const auto partitions = std::ranges::count_if(attached, [&](EntityId f) { return partition_faces_.contains(f); });
      if (attached.empty()) {
        // The corner order makes a pulled wall face outward. For a push the same order faces into
        // the recess, which is right while the base is open; with a base kept, the walls enclose a
        // body and must be turned.
        plan_.polygons.push_back({keeps_base && distance_ < 0.0 ? Reversed(wall) : wall, wall_attributes});
      } else if (partitions > 0) {
        if (attached.size() > 1) {
          return std::unexpected(
              ModelError::Geometry("extrusion does not support partitions coplanar with other walls"));
        }
        // Partition walls wait here, keyed by their partition, until all edges are visited and
        // AddPartitionStrips can take them together.
        partition_walls[*attached.begin()].push_back(std::move(wall));
      } else if (!tee_junction_) {
        groups.push_back({attached, {std::move(wall)}});
      } else {
        const PolygonSet& support = FacePolygons(*attached.rbegin()).loops;
        const Plane frame = MakePolygonFrame(support);
        // At a tee the wall is compared with the attached face of the highest id. A wall wholly on
        // it joins the group, one that straddles its border is refused, and one clear of it
        // becomes a face of its own. Cover is tested first because a covered wall overlaps too.
        if (extrusion::Covered(wall, support, frame)) {
          groups.push_back({attached, {std::move(wall)}});
        } else if (extrusion::Overlap(wall, support, frame)) {
          return std::unexpected(
              ModelError::Geometry("extrusion attached face must not partly cross the supporting surface"));
        } else {
          plan_.polygons.push_back({distance_ < 0.0 ? Reversed(wall) : wall, wall_attributes});
        }
      }
    }
  }
  if (auto strips = AddPartitionStrips(partition_walls); !strips) return strips;

  // Erasing shifts the later positions, so the search starts over after each merge. Groups {A},
  // {A,B} and {B,C} become {A,B} and {B,C}, then {A,B,C}; the loop ends after a pass without a
  // merge.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < groups.size() && !merged; ++i) {
      for (size_t j = i + 1; j < groups.size() && !merged; ++j) {
        if (std::ranges::none_of(groups[j].faces, [&](EntityId f) { return groups[i].faces.contains(f); })) continue;
        groups[i].faces.insert(groups[j].faces.begin(), groups[j].faces.end());
        std::ranges::move(groups[j].walls, std::back_inserter(groups[i].walls));
        groups.erase(groups.begin() + static_cast<ptrdiff_t>(j));
        merged = true;
      }
    }
  }
  for (const WallGroup& group : groups) {
    if (auto rebuilt = RebuildWallGroup(group.faces, group.walls); !rebuilt) return rebuilt;
  }
  return {};
}

// Combines the attached faces and their walls in one plane and divides the result among the old
// faces, whose attributes the new regions inherit.
std::expected<void, ModelError> ExtrudePlanner::RebuildWallGroup(const std::set<EntityId>& faces,
                                                                 const std::vector<PolygonSet>& walls) {
  const Vector3 n = face_frame_.normal;
  EntityId support = *faces.begin();
  for (const EntityId id : faces) {
    double farthest = 0.0;
    for (const auto& loop : FacePolygons(id).loops) {
      for (const Point3& p : loop) {
        const double m = cgmath::Dot(p - face_frame_.origin, n);
        if (std::abs(m) > std::abs(farthest)) farthest = m;
      }
    }
    // The support is a face that reaches farthest against the movement. On a pull of 2, a wall
    // hanging down to -3 gives -3 * 2 = -6 and qualifies. If several do, the last id wins; if none
    // does, the first id stays.
    if (farthest * distance_ < 0.0) support = id;
  }
  const Plane frame = MakePolygonFrame(FacePolygons(*faces.begin()).loops);
  extrusion::PolygonSetList input;
  for (const EntityId id : faces) input.push_back(FacePolygons(id).loops);
  input.insert(input.end(), walls.begin(), walls.end());
  std::vector<ProjectedFacePolygon> projected_faces, projected_walls;
  for (const EntityId id : faces) projected_faces.emplace_back(FacePolygons(id).loops, frame);
  for (const PolygonSet& wall : walls) projected_walls.emplace_back(wall, frame);
  auto regions = extrusion::SelectValidRegions(input, frame, [&](cgmath::Point2<double> p) {
    const bool in_face =
        std::ranges::any_of(projected_faces, [&](const ProjectedFacePolygon& face) { return face.Holds(p); });
    const auto in_walls =
        std::ranges::count_if(projected_walls, [&](const ProjectedFacePolygon& wall) { return wall.Holds(p); });
    // A wall outside the old faces is added and a wall on top of them is cut away. A side 3 high
    // grows to 5 on a pull of 2 and shrinks to 1 on a push of -2. Two walls over the same spot
    // cancel out.
    return in_face != (in_walls % 2 == 1);
  });
  if (!regions) return std::unexpected(std::move(regions.error()));
  plan_.replaced_faces.insert(faces.begin(), faces.end());
  for (PolygonSet& region : *regions) {
    EntityId owner = support;
    // A region wholly inside an old face keeps that face's attributes; one that reaches beyond
    // them all falls to the support.
    for (const EntityId id : faces) {
      if (extrusion::Covered(region, FacePolygons(id).loops, frame)) owner = id;
    }
    const PlannedFace& owner_face = FacePolygons(owner);
    const std::optional<Vector3> owner_normal = OuterNormal(owner_face.loops);
    // The frame comes from the group's first face, so a region whose owner faces the other way has
    // to be turned.
    if (owner_normal && cgmath::Dot(*owner_normal, frame.normal) < 0.0) ReversePolygons(region);
    plan_.polygons.push_back({std::move(region), owner_face.attributes});
  }
  return {};
}

// Shifts the texture mapping along with the polygon. The offset arrives in transformed
// coordinates, while the mapping is worked out on the face's own untransformed plane.
std::optional<UvTransform> ExtrudePlanner::MovedUvTransform(const Vector3& offset, bool reversed) {
  const PlannedFace& source = FacePolygons(face_.GetId());
  const std::optional<Vector3> normal = face_.GetNormal();
  const std::optional<UvTransform> stored = source.attributes.uv_transform;
  bool textured = stored.has_value();
  if (!textured && source.attributes.material) {
    const auto* material = state_->entities[*source.attributes.material].payload.GetIf<MaterialRecord>();
    // A face without a stored mapping still counts as textured when its material is live and has a
    // texture; otherwise the stored value is returned unchanged.
    textured = material != nullptr && !state_->entities[*source.attributes.material].deleted && material->texture;
  }
  if (!normal || !textured) return stored;
  const std::optional<UvTransform> placement = reversed ? face_.GetReversedUvTransform() : stored;
  const Vector3 used = reversed ? -*normal : *normal;
  // The offset is a direction, so it is mapped back as a vector and the transform's translation
  // has no effect on it.
  const auto translation = cgmath::Affine3<double>::Translation(inverse_transform_.TransformVector(offset));
  const Point3 on_plane = face_.LoopPolygons(cgmath::Affine3<double>()).front().front();
  return TransformTextureMapping(placement, on_plane, used, translation, used);
}

}  // namespace model::detail
