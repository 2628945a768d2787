// The snapped point an interactive tool owns: picked at the pointer, read for its position and what it snapped to.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/Vertex.h"
#include "viewport/ViewportError.h"

namespace viewport {

class ToolView;

namespace detail {
class Inference;
struct InputPointData;
}  // namespace detail

// Copies are deep. A moved-from point holds no data: it may only be destroyed or assigned another point.
class InputPoint {
 public:
  // Not valid, at the origin, without inferences.
  InputPoint();
  // Valid at `position`, without inferences: not inferred.
  static InputPoint InputPointAt(const cgmath::Point3<double>& position);
  InputPoint(const InputPoint& other);
  InputPoint& operator=(const InputPoint& other);
  InputPoint(InputPoint&& other) noexcept;
  InputPoint& operator=(InputPoint&& other) noexcept;
  ~InputPoint();

  // A copy that is held: inferred from then on when `other` was valid. How a tool keeps a picked point.
  void CopyFrom(const InputPoint& other);
  void Clear();

  bool IsValid() const;
  // Also when not valid.
  const cgmath::Point3<double>& Position() const;
  const std::vector<detail::Inference>& Inferences() const;
  std::vector<int32_t> InferenceTypes() const;
  bool HasInferenceType(int32_t kind) const;
  // Valid and either held or snapped to geometry (or lined up with a point).
  bool IsInferred() const;
  // 0 on a point, 1 on a line, 2 on a face or free, 3 without inference.
  int32_t SnapStrength() const;
  // Valid until the point changes.
  std::string_view Label() const;

  // The vertex of the first Endpoint.
  std::optional<model::Vertex> EndpointElement() const;
  // The edge of the first inference that lies on one.
  std::optional<model::Edge> SnappedElement() const;
  // The world direction of the first inference that lies on a line (an axis, a guide line, a section line); not
  // necessarily unit.
  std::optional<cgmath::Vector3<double>> LineDirection() const;

  // The face queries read the first On Face inference, else the kept face.
  std::optional<model::Face> Face() const;
  // Through the face's first loop vertex in world coordinates, with the normal as the solver found it. Nothing
  // when the face has no edge uses or no longer exists.
  std::optional<cgmath::Plane3<double>> FacePlane() const;
  std::optional<cgmath::Affine3<double>> FaceTransform() const;
  std::optional<model::InstancePath> FacePath() const;

  // The path and transform of the first inference that carries a path; the kept face is not consulted.
  std::optional<model::InstancePath> ReferenceElement() const;
  // The identity when no inference carries a path.
  cgmath::Affine3<double> ReferenceTransform() const;
  // Whether the geometry the point was inferred from lies in the context `path` names (steps compared only).
  bool LiesInPath(const model::InstancePath& path) const;

  // Records the point's inference marker into the view's overlay.
  void Draw(ToolView& view) const;

  // Picks: the point is emptied, the view bound to the editing context `path` (its error is returned and the point
  // stays empty), and the point solved at `screen_point`, relative to `reference` (another point, ignored when not
  // valid) and held on `plane` when one is given. Finding nothing is no error: the point is then not valid.
  [[nodiscard]] std::expected<void, ViewportError> Pick(ToolView& view, const model::InstancePath& path,
                                                        cgmath::Point2<float> screen_point);
  [[nodiscard]] std::expected<void, ViewportError> PickFrom(ToolView& view, const model::InstancePath& path,
                                                            cgmath::Point2<float> screen_point,
                                                            const InputPoint& reference);
  // As PickFrom, but a point that snaps to nothing lies under the pointer on the active context's ground (its
  // red-green plane through its origin) rather than on the reference's plane, and where the pick ray misses the
  // ground, on the plane through the camera's target facing the camera: a placement finds a point wherever its
  // reference lies and wherever the camera looks.
  [[nodiscard]] std::expected<void, ViewportError> PickOverGround(ToolView& view, const model::InstancePath& path,
                                                                  cgmath::Point2<float> screen_point,
                                                                  const InputPoint& reference);
  [[nodiscard]] std::expected<void, ViewportError> PickOnPlane(ToolView& view, const model::InstancePath& path,
                                                               cgmath::Point2<float> screen_point,
                                                               const InputPoint& reference,
                                                               const cgmath::Plane3<double>& plane);

  // The solver's result, taken over by a pick.
  void TakeData(detail::InputPointData data);
  const detail::InputPointData& Data() const { return *data_; }

 private:
  std::unique_ptr<detail::InputPointData> data_;
};

}  // namespace viewport
