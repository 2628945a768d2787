// Snapping a solved point that is held on a line or a face onto the plugins' plane snap targets.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "detail/CandidateFilter.h"
#include "detail/InferenceSolveSteps.h"
#include "detail/KeptFace.h"
#include "detail/PointVisibility.h"
#include "detail/ViewFilter.h"
#include "model/Vertex.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// The line a point held on a line moves along; a bounded line runs from its origin over its direction.
struct HeldLine {
  Point origin;
  Vector direction;
  // When set, the length of direction matters, since origin plus direction is the far end.
  bool bounded;
};

// The most specific line wins: a plugin line, then an edge, then the inference direction.
std::optional<HeldLine> LineOfHeldPoint(const SolvedPoint& solved) {
  const Candidate& final = solved.final;
  if (final.kind == InferenceType::Snap && final.snapLine == 1) {
    return HeldLine{final.lineOrigin, final.lineDirection, !final.infinite};
  }
  if (final.kind == InferenceType::OnEdge && final.edge && final.edge->IsValid()) {
    const Point start = final.transform(final.edge->GetStart().GetPosition());
    // Both ends go through the candidate's transform before they are subtracted, so the direction
    // includes any scaling of the instance.
    return HeldLine{start, final.transform(final.edge->GetEnd().GetPosition()) - start, true};
  }
  // The direction counts only while its kind is still among those that describe the point.
  if (solved.direction && std::ranges::find(solved.kinds, solved.direction->kind) != solved.kinds.end()) {
    return HeldLine{solved.direction->lineOrigin, solved.direction->lineDirection, false};
  }
  return std::nullopt;
}

struct ChosenPlane {
  Point position;
  Vector normal;  // unit
  std::string label;
};

// The viewing direction at `point`, unit length.
std::optional<Vector> ViewDirectionAt(const camera::Camera& camera, const Point& point) {
  // In perspective the direction differs from point to point; in a parallel view it is the same
  // everywhere. A point at the eye has no direction and gives nothing.
  const Vector view = camera.IsPerspective() ? point - camera.Eye() : camera.Target() - camera.Eye();
  const double length = cgmath::Length(view);
  if (!(length > 1e-12)) return std::nullopt;
  return view / length;
}

// Where the held line meets the plane, or the foot of the point on the plane; nothing when the plane is seen
// nearly edge-on along the motion, or the line runs along it or off its extent.
std::optional<Point> MeetingWithPlane(const std::optional<HeldLine>& line, const Point& position, const Vector& w,
                                      const Point& plane_point, const Vector& n) {
  if (!line) {
    // Without a line the point moves along the plane's normal n. Above 0.97 that motion is within
    // about 14 degrees of the viewing direction, so a long move would hardly show on screen and
    // would pass the pixel test.
    if (std::abs(cgmath::Dot(n, w)) > 0.97) return std::nullopt;
    // Takes off the signed distance along the unit normal. For a plane at z = 0 and a point at (1,
    // 2, 5) the result is (1, 2, 0).
    return position - n * cgmath::Dot(position - plane_point, n);
  }
  const double length = cgmath::Length(line->direction);
  if (!(length > 1e-12)) return std::nullopt;
  const Vector e = line->direction / length;
  const double across = cgmath::Dot(n, e);
  // A line parallel to the plane has no single meeting point, and the division below needs across
  // to be away from zero. The second test refuses motion towards or away from the viewer, as in
  // the case without a line.
  if (std::abs(across) <= 1e-9 || std::abs(cgmath::Dot(e, w)) > 0.97) return std::nullopt;
  // For a line from x = 0 along x and a plane at x = 3, across is 1 and the meeting lies 3 units
  // from the origin.
  const Point meeting = line->origin + e * (cgmath::Dot(plane_point - line->origin, n) / across);
  if (line->bounded) {
    // s is the fraction of the segment, 0 at its origin and 1 at its far end, with a small margin
    // so that a plane through an end still counts.
    const double s = cgmath::Dot(meeting - line->origin, e) / length;
    if (!(s >= -1e-9 && s <= 1.000000001)) return std::nullopt;
  }
  return meeting;
}

// Compares targets by how far the solved point would move on screen, in pixels, and returns the
// nearest one that is visible and on the constraint plane.
std::optional<ChosenPlane> NearestPlaneTarget(const SolveSetting& setting, const std::optional<HeldLine>& line,
                                              const Point& position) {
  const ProjectedPoint projected = setting.view.ProjectWithDepth(position);
  if (!projected.valid) return std::nullopt;
  const std::optional<Vector> w = ViewDirectionAt(setting.view.GetCamera(), position);
  if (!w) return std::nullopt;
  const ViewFilter view_filter = setting.view.Filter();
  std::optional<ChosenPlane> chosen;
  float best = kSnapPixels;
  for (const viewport::PluginSnapTarget& target : setting.view.PluginSnapTargets()) {
    // Kinds 0 and 1 are points and lines, which OfferPluginTargets has already offered as
    // candidates.
    if (target.kind != 2) continue;
    const double normal_length = cgmath::Length(target.normal);
    if (!(normal_length > 1e-12)) continue;
    const Vector n = target.normal / normal_length;
    const std::optional<Point> meeting = MeetingWithPlane(line, position, *w, target.firstPoint, n);
    if (!meeting || !cgmath::IsFinite(*meeting)) continue;
    if (setting.constraintPlane && !LiesOnConstraintPlane(*setting.constraintPlane, *meeting)) continue;
    const ProjectedPoint screen = setting.view.ProjectWithDepth(*meeting);
    if (!screen.valid) continue;
    const cgmath::Point2<float> off = screen.screen - projected.screen;
    const float distance = std::sqrt(off.x * off.x + off.y * off.y);
    // Because only a greater distance is refused, the later of two equally near targets wins. The
    // distance is tested first, so visibility is asked only for points within reach.
    if (distance > best || !IsPointVisible(view_filter, setting.scene, *meeting, std::nullopt)) continue;
    best = distance;
    chosen = ChosenPlane{*meeting, n, target.label};
  }
  return chosen;
}

}  // namespace

// Runs after the strength is known and moves the point only if it still has freedom: 1 means it
// can slide along a line, 2 that it can move over a face. A fixed point of strength 0 is left
// alone, as is one without a snap.
void SnapOntoPluginPlanes(const SolveSetting& setting, SolvedPoint& solved) {
  InputPointData& data = solved.data;
  const int32_t strength = data.snapStrength;
  if (strength < 1 || setting.view.PluginSnapTargets().empty()) return;
  std::optional<HeldLine> line;
  if (strength == 1) {
    line = LineOfHeldPoint(solved);
    // A point of strength 1 whose line cannot be found stays where it was.
    if (!line) return;
  } else if (strength != 2) {
    return;
  }
  const std::optional<ChosenPlane> chosen = NearestPlaneTarget(setting, line, data.position);
  if (!chosen) return;

  data.position = chosen->position;
  const Candidate& final = solved.final;
  const bool on_face = final.kind == InferenceType::OnFace;
  // The plane may carry the point past the border of its face, so the face is asked again at the
  // new position.
  const bool in_face = on_face && setting.scene.FaceContainsPoint(final, chosen->position);
  // A point that was held only by a face and has now left it keeps nothing of its earlier
  // inferences.
  if (!in_face && strength == 2) {
    data.inferences.clear();
    solved.kinds.clear();
  } else if (!in_face && on_face) {
    // A point on a line keeps its line when it leaves the face, so only the face record goes. The
    // list of kinds is cut in the same way to stay in step with the records.
    std::erase_if(data.inferences,
                  [](const Inference& inference) { return inference.Kind() == InferenceType::OnFace; });
    std::erase(solved.kinds, InferenceType::OnFace);
  }
  // A plane that is the face's own plane adds its label without changing how firmly the point is held.
  const bool coplanar =
      strength == 2 && in_face && final.normal &&
      std::abs(cgmath::Dot(*final.normal / cgmath::Length(*final.normal), chosen->normal)) >= 0.999999999999;
  data.inferences.emplace_back(InferenceType::Snap, InferredSnap{chosen->label});
  solved.kinds.push_back(InferenceType::Snap);
  // Each added plane takes away one degree of freedom: face and plane go from 2 to 1, line and
  // plane from 1 to 0. When the snap is the only record left, the point is free within the plane
  // and has strength 2.
  if (!coplanar) data.snapStrength = data.inferences.size() == 1 ? 2 : strength - 1;
  // The kept face was worked out for the old position and has to follow the move.
  UpdateKeptFace(data, setting.view, solved.face)(chosen->position);
}

}  // namespace viewport::detail
