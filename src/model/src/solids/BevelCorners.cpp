// The corners of a bevel: where each beveled edge ends, how its cut is cut off there, where the edges that stay
// are shortened, and which faces close the gaps between cuts.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/detail/ModelState.h"
#include "solids/detail/BevelPlanner.h"
#include "solids/detail/BevelRefusal.h"

namespace model::detail {

namespace {

// Bounds the length of a cross product of unnormalised vectors, so it scales with both their
// lengths. At or below it no plane normal can be formed by division.
constexpr double kCornerFlatCross = 1e-18;
// Compared with the dot product of two unit vectors, so it is the sine of the angle between an
// edge and the plane meant to end it.
constexpr double kCornerParallel = 1e-9;
// Relative bound on the squared sine of the angle between two edges: lines within about 3e-5
// radians of parallel are not joined.
constexpr double kCornerCollinear = 1e-9;
constexpr double kCornerSamePoint = 1e-9;
// Profile points nearer than this are made identical, because the tests that follow compare
// positions for exact equality.
constexpr double kCornerSnap = 1e-8;

bool BevelHasFace(const BeveledEdge& edge, EntityId face) {
  return edge.face_a == face || edge.face_b == face;
}

}  // namespace

// Needs every chosen edge analysed first, since FindBeveled and the profile offsets must already
// cover all of them. The number of beveled edges among the three picks the builder, which writes
// end profiles back through the edge pointers.
std::expected<void, ModelError> BevelPlanner::BuildCorner(EntityId vertex) {
  const std::vector<EntityId>& edges = corner_edges_.at(vertex);
  if (edges.size() != 3) return RefuseBevel("Bevel supports edge ends where exactly three edges meet.");
  std::vector<BeveledEdge*> beveled;
  std::vector<EntityId> unbeveled;
  for (const EntityId edge : edges) {
    if (BeveledEdge* found = FindBeveled(edge)) {
      beveled.push_back(found);
    } else {
      unbeveled.push_back(edge);
    }
    for (const EdgeUseEntry& use : edge_faces_[edge]) {
      // The corner itself is not kept. The call proves that the face touches the vertex exactly
      // once, and it fills the face cache that TrimAdjacentFaces later reads with at().
      if (auto corner = FindFaceCorner(use.face, vertex); !corner) return std::unexpected(std::move(corner.error()));
      corner_faces_.insert(use.face);
    }
  }
  switch (beveled.size()) {
    case 1:
      return BuildOneBevelCorner(vertex, *beveled[0]);
    case 2:
      return BuildTwoBevelCorner(vertex, *beveled[0], *beveled[1], unbeveled[0]);
    default:
      return BuildThreeBevelCorner(vertex, beveled);
  }
}

// Searches every loop, holes included, and goes on after a match, because a second visit to the
// vertex has to be refused rather than ignored.
std::expected<BevelPlanner::FaceCorner, ModelError> BevelPlanner::FindFaceCorner(EntityId face, EntityId vertex) {
  const auto info = GetFaceInfo(face);
  if (!info) return std::unexpected(info.error());
  const FaceCorner* found = nullptr;
  for (const std::vector<FaceCorner>& loop : (*info)->loops) {
    for (const FaceCorner& corner : loop) {
      if (corner.vertex != vertex) continue;
      if (found != nullptr) return RefuseBevel("Bevel cannot round a corner that a face touches twice.");
      found = &corner;
    }
  }
  if (found == nullptr) return RefuseBevel("Bevel found an inconsistent face corner.");
  return *found;
}

// Slides each profile offset along the edge until it hits the plane. For an edge along z from the
// origin, offset (1,0,0) and a plane through (0,0,5) with normal (1,0,1) normalised, t is 4 and
// the point is (1,0,4). Points keep the order of profile_offsets, from face_a's side to face_b's.
std::expected<BevelProfilePoints, ModelError> BevelPlanner::ProjectProfile(const BeveledEdge& edge,
                                                                           const Point3& plane_point,
                                                                           const Vector3& plane_normal) const {
  const double a = cgmath::Dot(edge.direction, plane_normal);
  if (std::abs(a) <= kCornerParallel)
    return RefuseBevel("Bevel cannot end an edge that lies in its end corner's plane.");
  const Point3 start = FramePosition(edge.start);
  BevelProfilePoints points;
  for (const Vector3& offset : edge.profile_offsets) {
    const Point3 w = start + offset;
    const double t = cgmath::Dot(plane_point - w, plane_normal) / a;
    points.push_back({w + t * edge.direction, {}, false});
  }
  return points;
}

// Finds where the two cuts meet on a face they share, as the closest approach of two lines
// parallel to the edges. With edges along x and y from the origin and setbacks of 1, the lines
// pass through (0,1,0) and (1,0,0), s and r both come to 1, and the result is (1,1,0).
std::expected<Point3, ModelError> BevelPlanner::JoinOffsetLines(EntityId face, const BeveledEdge& first,
                                                                const BeveledEdge& second) const {
  const Vector3 dl = first.direction;
  const Vector3 dm = second.direction;
  const double product = cgmath::LengthSquared(dl) * cgmath::LengthSquared(dm);
  // The right side is the squared length of the cross product. Passing this test keeps den,
  // computed below from the same terms, away from zero.
  if (kCornerCollinear * product >= product - cgmath::Dot(dl, dm) * cgmath::Dot(dl, dm)) {
    return RefuseBevel("Bevel does not yet join collinear beveled edges.");
  }
  const auto offset_on = [&](const BeveledEdge& edge) {
    // The first offset lies on face_a and the last on face_b, so the shared face decides which end
    // of the profile is used.
    return FramePosition(edge.start) + edge.profile_offsets[edge.face_a == face ? 0 : edge.profile_offsets.size() - 1];
  };
  const Point3 pl = offset_on(first);
  const Point3 pm = offset_on(second);
  const Vector3 w = pl - pm;
  const double a = cgmath::Dot(dl, dl);
  const double b = cgmath::Dot(dl, dm);
  const double c = cgmath::Dot(dm, dm);
  const double d = cgmath::Dot(dl, w);
  const double e = cgmath::Dot(dm, w);
  const double den = a * c - b * b;
  const double s = (b * e - c * d) / den;
  const double r = (a * e - b * d) / den;
  const Point3 on_first = pl + s * dl;
  const Point3 on_second = pm + r * dm;
  // Lines in one plane meet and both points agree; the midpoint evens out rounding and does not
  // favour either edge.
  return on_first + 0.5 * (on_second - on_first);
}

void BevelPlanner::StoreEndProfile(BeveledEdge& edge, EntityId vertex, BevelProfilePoints profile) const {
  (vertex == edge.start ? edge.start_profile : edge.end_profile) = std::move(profile);
}

// Ends a lone cut on the plane through the vertex and the far ends of the two staying edges. For a
// cube corner at the origin with the beveled edge along z and a chamfer of 1, the cut ends at
// (1,0,0) and (0,1,0), and the face in z = 0 takes the profile in place of its corner.
std::expected<void, ModelError> BevelPlanner::BuildOneBevelCorner(EntityId vertex, BeveledEdge& edge) {
  const auto corner_a = FindFaceCorner(edge.face_a, vertex);
  if (!corner_a) return std::unexpected(corner_a.error());
  const auto corner_b = FindFaceCorner(edge.face_b, vertex);
  if (!corner_b) return std::unexpected(corner_b.error());
  const auto other_edge = [&](const FaceCorner& corner) {
    return corner.incoming == edge.edge ? corner.outgoing : corner.incoming;
  };
  const EntityId ea = other_edge(*corner_a);
  const EntityId eb = other_edge(*corner_b);
  // The two staying edges must be distinct and differ from the beveled one, or they span no plane.
  if (ea == edge.edge || eb == edge.edge || ea == eb) return RefuseBevelCorner();

  const Point3 at = FramePosition(vertex);
  const Vector3 normal =
      cgmath::Cross(FramePosition(OtherVertex(ea, vertex)) - at, FramePosition(OtherVertex(eb, vertex)) - at);
  const double length = cgmath::Length(normal);
  if (length <= kCornerFlatCross) return RefuseBevel("Bevel cannot end an edge at a flat corner.");
  auto profile = ProjectProfile(edge, at, normal / length);
  if (!profile) return std::unexpected(std::move(profile.error()));

  // The front point lies on face_a and on the end plane, hence on the edge those share; the back
  // point does the same for face_b. CheckEdgesThatStay later refuses points that miss their edge.
  edge_split_points_[{vertex, ea}].push_back(profile->front().position);
  edge_split_points_[{vertex, eb}].push_back(profile->back().position);
  for (const EdgeUseEntry& use : edge_faces_[ea]) {
    const auto corner = FindFaceCorner(use.face, vertex);
    if (!corner) return std::unexpected(corner.error());
    // Picks the face lying between the two staying edges, in either loop direction. The stored
    // edge names the side where the profile starts, which lets TrimLoop choose its direction.
    if ((corner->incoming == ea && corner->outgoing == eb) || (corner->incoming == eb && corner->outgoing == ea)) {
      corner_profiles_[{use.face, vertex}] = EndCap{ea, *profile};
    }
  }
  // The profile is moved from here, so the split points and the end cap have to be taken before
  // this.
  StoreEndProfile(edge, vertex, std::move(*profile));
  return {};
}

// Mitres two cuts on one plane that holds the staying edge and the point where the cuts meet on
// their shared face. Where the profiles do not coincide on that plane, a filler face closes the
// gap between them.
std::expected<void, ModelError> BevelPlanner::BuildTwoBevelCorner(EntityId vertex, BeveledEdge& first,
                                                                  BeveledEdge& second, EntityId unbeveled) {
  EntityId shared;
  if (BevelHasFace(second, first.face_b)) {
    shared = first.face_b;
  } else if (BevelHasFace(second, first.face_a)) {
    shared = first.face_a;
  } else {
    return RefuseBevelCorner();
  }
  const auto meeting = JoinOffsetLines(shared, first, second);
  if (!meeting) return std::unexpected(meeting.error());
  const Point3 at = FramePosition(vertex);
  const Vector3 normal = cgmath::Cross(FramePosition(OtherVertex(unbeveled, vertex)) - at, *meeting - at);
  const double length = cgmath::Length(normal);
  if (length <= kCornerFlatCross) return RefuseBevelCorner();
  auto first_profile = ProjectProfile(first, at, normal / length);
  if (!first_profile) return std::unexpected(std::move(first_profile.error()));
  auto second_profile = ProjectProfile(second, at, normal / length);
  if (!second_profile) return std::unexpected(std::move(second_profile.error()));

  // Each profile has count + 1 points, so both 0 and count are valid indices.
  const auto count = static_cast<size_t>(Count());
  // Point i of a profile counted from the shared face's side.
  const auto from_shared = [count, shared](const BeveledEdge& edge, BevelProfilePoints& profile,
                                           size_t i) -> BevelPoint& {
    return profile[edge.face_a == shared ? i : count - i];
  };
  // Both profiles get the very same meeting point instead of two rounded projections of it, so the
  // trimmed face and both strips agree exactly.
  from_shared(first, *first_profile, 0).position = *meeting;
  from_shared(second, *second_profile, 0).position = *meeting;
  // Index 0 is already shared. Snapping comes before the split points and the comparison below,
  // otherwise rounding noise would create sliver fillers and double splits.
  for (size_t i = 1; i <= count; ++i) {
    BevelPoint& p = from_shared(second, *second_profile, i);
    const Point3& q = from_shared(first, *first_profile, i).position;
    if (cgmath::Distance(p.position, q) < kCornerSnap) p.position = q;
  }
  corner_points_[{shared, vertex}] = *meeting;

  const Point3 first_far = from_shared(first, *first_profile, count).position;
  const Point3 second_far = from_shared(second, *second_profile, count).position;
  std::vector<Point3>& splits = edge_split_points_[{vertex, unbeveled}];
  splits.push_back(first_far);
  // Two different cuts split the staying edge twice, for example at 1 and 1.5 from the vertex;
  // TrimLoop then decides which of them each face keeps.
  if (second_far != first_far) splits.push_back(second_far);

  bool differ = false;
  for (size_t i = 1; i <= count; ++i) {
    differ =
        differ || from_shared(first, *first_profile, i).position != from_shared(second, *second_profile, i).position;
  }
  if (differ) {
    std::vector<BevelPoint> polygon;
    // Walks out along the first profile from the meeting point and back along the second, leaving
    // out its index 0 so that the meeting point appears once. With one segment this gives the
    // triangle of meeting point, first far end and second far end.
    for (size_t i = 0; i <= count; ++i) polygon.push_back(from_shared(first, *first_profile, i));
    for (size_t i = count; i >= 1; --i) polygon.push_back(from_shared(second, *second_profile, i));
    std::vector<BevelPoint> kept;
    // Where the profiles partly coincide the walk repeats points; neighbouring repeats are dropped
    // here and those across the loop's closing side just after.
    for (const BevelPoint& p : polygon) {
      if (kept.empty() || kept.back().position != p.position) kept.push_back(p);
    }
    while (kept.size() >= 2 && kept.back().position == kept.front().position) kept.pop_back();
    if (kept.size() >= 3) {
      const auto info = GetFaceInfo(first.face_a);
      if (!info) return std::unexpected(info.error());
      new_faces_.push_back({{std::move(kept)}, (*info)->record, true, false});
    }
  }
  StoreEndProfile(first, vertex, std::move(*first_profile));
  StoreEndProfile(second, vertex, std::move(*second_profile));
  return {};
}

// Replaces the vertex by a patch with one side per beveled edge. The faces are put in a ring, each
// neighbouring pair joined by one edge, so that the sides can be chained.
std::expected<void, ModelError> BevelPlanner::BuildThreeBevelCorner(EntityId vertex,
                                                                    std::span<BeveledEdge* const> edges) {
  std::vector<EntityId> faces{edges[0]->face_a, edges[0]->face_b};
  for (size_t i = 1; i < 3; ++i) {
    const BeveledEdge& edge = *edges[i];
    if (edge.face_a == faces[1]) {
      faces.push_back(edge.face_b);
    } else if (edge.face_b == faces[1]) {
      faces.push_back(edge.face_a);
    }
  }
  // A fourth entry means that both other edges touch faces[1]; only two entries mean that neither
  // does. Neither case forms a ring of three.
  if (faces.size() != 3 || faces[2] == faces[0] || faces[2] == faces[1]) return RefuseBevelCorner();
  // Adding 3 before the second remainder handles negative indices: -1 gives 2, the last face.
  const auto face_at = [&faces](int j) { return faces[static_cast<size_t>((j % 3 + 3) % 3)]; };
  const auto edge_between = [&edges](EntityId f, EntityId g) -> BeveledEdge* {
    for (BeveledEdge* edge : edges) {
      if (BevelHasFace(*edge, f) && BevelHasFace(*edge, g)) return edge;
    }
    return nullptr;
  };

  std::array<Point3, 3> meeting;
  for (int j = 0; j < 3; ++j) {
    const BeveledEdge* before = edge_between(face_at(j), face_at(j - 1));
    const BeveledEdge* after = edge_between(face_at(j), face_at(j + 1));
    if (before == nullptr || after == nullptr || before == after) return RefuseBevelCorner();
    const auto point = JoinOffsetLines(face_at(j), *before, *after);
    if (!point) return std::unexpected(point.error());
    meeting[static_cast<size_t>(j)] = *point;
    // TrimLoop puts this point in place of the vertex on the face.
    corner_points_[{face_at(j), vertex}] = *point;
  }
  const auto meeting_on = [&](EntityId face) {
    for (size_t j = 0; j < 3; ++j) {
      if (faces[j] == face) return meeting[j];
    }
    // Not reached by the calls below: each edge comes from edge_between on two distinct ring
    // faces, so both its faces are in the ring.
    return Point3{};
  };

  std::array<BevelProfilePoints, 3> sides;
  std::vector<Point3> centres;
  const bool rounded = options_.profile == BevelProfile::kFillet && Count() > 1;
  for (int k = 0; k < 3; ++k) {
    BeveledEdge& edge = *edge_between(face_at(k), face_at(k + 1));
    const Point3 a = meeting_on(edge.face_a);
    const Point3 z = meeting_on(edge.face_b);
    const double span = cgmath::Distance(a, z);
    if (span <= kCornerSamePoint) return RefuseBevel("Bevel distance is too large for this corner.");
    const Vector3 u = (z - a) / span;
    // Removing the part along the chord from a to z gives a plane that holds both meeting points
    // and is otherwise as square to the edge as possible.
    const Vector3 n = edge.direction - cgmath::Dot(edge.direction, u) * u;
    const double n_length = cgmath::Length(n);
    if (n_length <= kCornerSamePoint) return RefuseBevelCorner();
    const Vector3 normal = n / n_length;
    auto cut = ProjectProfile(edge, a, normal);
    if (!cut) return std::unexpected(std::move(cut.error()));
    // The projected ends match a and z only up to rounding. Exact values make neighbouring sides
    // and trimmed faces share their points.
    cut->front().position = a;
    cut->back().position = z;
    if (options_.profile == BevelProfile::kFillet) {
      const Point3 c0 = FramePosition(edge.start) + edge.centre_offset;
      // Slides the fillet's axis point to the cut plane. The divisor equals n_length, which was
      // checked above. One centre is added per side, in the order of sides.
      centres.push_back(c0 + (cgmath::Dot(normal, a - c0) / cgmath::Dot(normal, edge.direction)) * edge.direction);
    }
    BevelProfilePoints side = *cut;
    // Makes side k run from face k to face k + 1, so each side starts at the point where the one
    // before it ends. The stored cut keeps its order from face_a to face_b.
    if (edge.face_a != face_at(k)) std::ranges::reverse(side);
    sides[static_cast<size_t>(k)] = std::move(side);
    (vertex == edge.start ? edge.start_rounded : edge.end_rounded) = rounded;
    StoreEndProfile(edge, vertex, std::move(*cut));
  }
  const auto info = GetFaceInfo(edges[0]->face_a);
  if (!info) return std::unexpected(info.error());
  BuildCornerPatch(sides, centres, (*info)->record);
  return {};
}

}  // namespace model::detail
