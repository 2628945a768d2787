// Where the texture tool's pins sit, which one the pointer is over, where the pointer meets the face's plane, and
// the placement a drag of the texture or of a pin asks for.
#include <cmath>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/FacePlane.h"
#include "foundation/cgmath/Plane3.h"
#include "model/TextureTransforms.h"
#include "tools/TexturePositionTool.h"
#include "viewport/View.h"

namespace tools {
namespace {

// Keeps four pins in texture coordinates and turns them into points on the face when they are
// drawn, hit or dragged. LayOutPins sets them to the corners of one texture tile, and PinPoints
// maps them through a placement to the face's own coordinates. PointOnFacePlane brings the pointer
// into those same coordinates, so SolveDrag can compare it with what StartPress stored in press_.
// SolveDrag works out a placement without touching the model; the caller commits it.
constexpr float kPinHitPixels = 10.0f;
// Compared with a squared length, so it stands for a cross product about 1e-12 long.
constexpr double kMinSquaredCross = 1e-24;
constexpr double kMinRayDot = 1e-12;

}  // namespace

// Expects face_ to be set and to have a plane, which Begin checks first, and a point in the face's
// coordinates, not the world's. The pins are stored bottom left, bottom right, top left, top
// right, and other code relies on that order. With a 2 by 3 tile and uv (5, -1), left is
// floor(2.5) * 2 = 4 and bottom is floor(-0.33) * 3 = -3, so the pins span (4, -3) to (6, 0).
void TexturePositionTool::LayOutPins(const cgmath::Point3<double>& point) {
  const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face_);
  const cgmath::Point2<double> uv = model::ComputeTextureCoordinates(point, plane->normal, face_->GetUvTransform());
  const model::TextureSize tile = face_->GetTextureSize();
  // A point on a tile border belongs to the tile above and to the right.
  const double left = std::floor(uv.x / tile.width) * tile.width;
  const double bottom = std::floor(uv.y / tile.height) * tile.height;
  pins_ = {{{left, bottom},
            {left + tile.width, bottom},
            {left, bottom + tile.height},
            {left + tile.width, bottom + tile.height}}};
}

// The placement is a parameter so that a press can map the pins through the placement it has just
// recorded. One pin without a point on the face fails the whole list, so callers get four usable
// points or none.
std::optional<TexturePositionTool::PinPointList> TexturePositionTool::PinPoints(
    const std::optional<model::UvTransform>& placement) const {
  if (!face_) return std::nullopt;
  const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face_);
  if (!plane) return std::nullopt;
  PinPointList points;
  for (size_t pin = 0; pin < pins_.size(); ++pin) {
    const std::optional<cgmath::Point3<double>> point =
        model::PointForTextureCoordinates(pins_[pin], plane->point, plane->normal, placement);
    if (!point) return std::nullopt;
    points[pin] = *point;
  }
  return points;
}

// Returns the pointer's spot on the face's plane in face coordinates, although the picking itself
// runs in world space. It also updates input_, which Draw reads to show the inference.
std::optional<cgmath::Point3<double>> TexturePositionTool::PointOnFacePlane(ToolContext& context,
                                                                            cgmath::Point2<float> position) {
  if (!face_ || !context.document) return std::nullopt;
  const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face_);
  if (!plane) return std::nullopt;
  const cgmath::Affine3<double>& to_world = stamp_.Transformation();
  const model::TextureAxes axes = model::MakeAxesForNormal(plane->normal);
  // The world normal comes from two transformed in-plane axes. Transforming the normal itself
  // would tilt it off the plane under a non-uniform scale.
  const cgmath::Vector3<double> cross =
      cgmath::Cross(to_world.TransformVector(axes.u), to_world.TransformVector(axes.v));
  // A transformation that flattens the face's plane leaves no direction to normalise.
  if (cgmath::LengthSquared(cross) < kMinSquaredCross) return std::nullopt;
  const cgmath::Plane3<double> world_plane{to_world(plane->point), cgmath::Normalized(cross)};
  const cgmath::Affine3<double> to_face = to_world.Inverse();

  // Snapping to what lies on the plane first; the bare ray through the pointer otherwise.
  const viewport::InputPoint reference;
  if (input_.PickOnPlane(context.view, detail::ActivePath(context), position, reference, world_plane) &&
      input_.IsValid()) {
    return to_face(input_.Position());
  }
  const auto ray = context.view.PickRay(position);
  if (!ray) return std::nullopt;
  const double along = cgmath::Dot(ray->direction, world_plane.normal);
  // A ray almost parallel to the plane would make the division below blow up.
  if (std::abs(along) < kMinRayDot) return std::nullopt;
  // Solves for the ray parameter at which the offset from the plane's point has no part along the
  // normal. For the plane z = 0 with normal (0, 0, 1), origin (0, 0, 10) and direction (0, 0, -1),
  // that is -10 / -1 = 10.
  const double distance = cgmath::Dot(world_plane.point - ray->origin, world_plane.normal) / along;
  return to_face(ray->origin + ray->direction * distance);
}

// Distances are measured in pixels after projection, so the reach of a pin does not depend on the
// zoom. The result is an index into pins_, or nothing when no pin is close enough.
std::optional<size_t> TexturePositionTool::HitPin(const ToolContext& context, cgmath::Point2<float> position) const {
  const std::optional<PinPointList> points = face_ ? PinPoints(face_->GetUvTransform()) : std::nullopt;
  if (!points) return std::nullopt;
  std::optional<size_t> hit;
  // Starting from the limit makes it the first distance to beat; a pin exactly 10 pixels away
  // still counts.
  float best = kPinHitPixels;
  for (size_t pin = 0; pin < points->size(); ++pin) {
    const std::optional<cgmath::Point2<float>> pixel =
        context.view.ProjectPoint(stamp_.Transformation()((*points)[pin]));
    if (!pixel) continue;
    // On equal distances the later pin wins.
    const float distance = std::hypot(pixel->x - position.x, pixel->y - position.y);
    if (distance <= best) {
      best = distance;
      hit = pin;
    }
  }
  return hit;
}

// Pairs each point on the face with the texture coordinates its pin holds and asks for the
// placement that joins them. The caller must have checked that the face has a plane.
std::optional<model::UvTransform> TexturePositionTool::PlaceByPins(const PinPointList& points) const {
  // With fixed pins a blue drag over a placement without perspective keeps it affine: the yellow pin follows.
  const bool affine =
      fixed_pins_ && press_.pin == 2 && (!press_.placement || model::HasNoUvPerspective(*press_.placement));
  std::vector<model::TexturePin> pins;
  // Three pairs determine an affine map, while four can bring in perspective. Leaving out pin 3,
  // the yellow one, is what keeps a blue drag affine.
  for (size_t pin = 0; pin < (affine ? 3 : 4); ++pin) pins.push_back({points[pin], pins_[pin]});
  const std::optional<detail::FacePlane> plane = detail::PlaneOf(*face_);
  auto placed = model::PlaceTextureByPins(pins, plane->normal, press_.placement);
  if (!placed) return std::nullopt;
  return *placed;
}

// Solves from the placement and pin points recorded at the press, not from the last move's result,
// so rounding does not build up over a drag. An empty result means this pointer position gives no
// placement.
std::optional<model::UvTransform> TexturePositionTool::SolveDrag(const cgmath::Point3<double>& pointer) const {
  const std::optional<detail::FacePlane> plane = face_ ? detail::PlaneOf(*face_) : std::nullopt;
  if (!plane) return std::nullopt;
  const PinPointList& at_press = press_.pin_points;
  // Dragging the red pin is a plain move, with the pin's own point as the grab.
  if (press_.mode == DragMode::kTexture || (fixed_pins_ && press_.pin == 0)) {
    const cgmath::Point3<double> grab = press_.mode == DragMode::kTexture ? press_.grab : at_press[0];
    return model::MoveTexture(press_.placement, plane->normal, grab, pointer);
  }
  if (fixed_pins_ && press_.pin == 1) {
    auto turned = model::TurnAndScaleTexture(press_.placement, plane->normal, at_press[0], at_press[1], pointer);
    if (!turned) return std::nullopt;
    return *turned;
  }
  // What is left is blue or yellow with fixed pins, or whichever pin is held with free pins. The
  // other pins keep their points from the press.
  PinPointList moved = at_press;
  moved[press_.pin] = pointer;
  return PlaceByPins(moved);
}

}  // namespace tools
