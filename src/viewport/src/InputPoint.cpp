// The input point's lifetime and its queries over the inferences the solver left.
#include "viewport/InputPoint.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "detail/InputPointData.h"
#include "model/EdgeUse.h"
#include "model/Loop.h"

namespace viewport {

namespace {

using detail::Inference;
using detail::InferredEdge;
using detail::InferredFace;
using detail::InferredFrame;
using detail::InferredPerpendicular;
using detail::InferredVertex;

// The path and transform an inference refers to, for the reference queries.
struct PathAndTransform {
  // Both pointers lead into the inference they were taken from and last only as long as it stays
  // in place.
  const model::InstancePath* path;
  const cgmath::Affine3<double>* transform;
};

// The kind decides which payload type is read, so each case must match what was stored for that
// kind. Kinds without a case, such as plugin snaps and axis directions, refer to no path.
std::optional<PathAndTransform> ReferenceOf(const Inference& inference) {
  switch (inference.Kind()) {
    case InferenceType::Origin:
    case InferenceType::Free: {
      const auto& frame = inference.PayloadAs<InferredFrame>();
      return PathAndTransform{&frame.path, &frame.transform};
    }
    case InferenceType::Endpoint: {
      const auto& vertex = inference.PayloadAs<InferredVertex>();
      return PathAndTransform{&vertex.path, &vertex.transform};
    }
    case InferenceType::Intersection:
    case InferenceType::Midpoint:
    case InferenceType::OnEdge: {
      const auto& edge = inference.PayloadAs<InferredEdge>();
      return PathAndTransform{&edge.path, &edge.transform};
    }
    case InferenceType::OnFace: {
      const auto& face = inference.PayloadAs<InferredFace>();
      return PathAndTransform{&face.path, &face.transform};
    }
    case InferenceType::Perpendicular: {
      const auto& perpendicular = inference.PayloadAs<InferredPerpendicular>();
      // The path of a Perpendicular is optional; without it the transform is not reported either.
      if (!perpendicular.path) return std::nullopt;
      return PathAndTransform{&*perpendicular.path, &perpendicular.transform};
    }
    default:
      return std::nullopt;
  }
}

// The path that decides LiesInPath: Origin and Free do not take part, a Perpendicular only with edge and path.
const model::InstancePath* ContainingPathOf(const Inference& inference) {
  switch (inference.Kind()) {
    case InferenceType::Origin:
    case InferenceType::Free:
      return nullptr;
    case InferenceType::Perpendicular: {
      const auto& perpendicular = inference.PayloadAs<InferredPerpendicular>();
      return perpendicular.edge && perpendicular.path ? &*perpendicular.path : nullptr;
    }
    default: {
      const auto reference = ReferenceOf(inference);
      return reference ? reference->path : nullptr;
    }
  }
}

// An Endpoint may have been recorded without an edge, and the empty result then lets
// SnappedElement go on to the next inference.
std::optional<model::Edge> EdgeOf(const Inference& inference) {
  switch (inference.Kind()) {
    case InferenceType::Endpoint:
      return inference.PayloadAs<InferredVertex>().edge;
    case InferenceType::Intersection:
    case InferenceType::Midpoint:
    case InferenceType::OnEdge:
      return inference.PayloadAs<InferredEdge>().edge;
    case InferenceType::Perpendicular:
      return inference.PayloadAs<InferredPerpendicular>().edge;
    default:
      return std::nullopt;
  }
}

// The paths must have the same length and the same entities in the same order. Two empty paths are
// equal.
bool SameSteps(const model::InstancePath& a, const model::InstancePath& b) {
  return std::ranges::equal(a.GetSteps(), b.GetSteps(),
                            [](const model::Entity& x, const model::Entity& y) { return x == y; });
}

}  // namespace

// The other methods read data_ without a null test, so every constructed point owns a data object
// from the start.
InputPoint::InputPoint() : data_(std::make_unique<detail::InputPointData>()) {}

// The point is valid but has no inferences, so it counts as placed, not as snapped to something.
InputPoint InputPoint::InputPointAt(const cgmath::Point3<double>& position) {
  InputPoint point;
  point.data_->valid = true;
  point.data_->position = position;
  return point;
}

// Copies the data itself, so the two points do not share later changes.
InputPoint::InputPoint(const InputPoint& other) : data_(std::make_unique<detail::InputPointData>(*other.data_)) {}

// Writes into the data object already owned, so both points must still have one.
InputPoint& InputPoint::operator=(const InputPoint& other) {
  if (this != &other) *data_ = *other.data_;
  return *this;
}

// Takes over the data object and leaves the source without one. A moved-from point may only be
// destroyed or be given new data by move assignment.
InputPoint::InputPoint(InputPoint&& other) noexcept = default;

InputPoint& InputPoint::operator=(InputPoint&& other) noexcept {
  if (this != &other) data_ = std::move(other.data_);
  return *this;
}

InputPoint::~InputPoint() = default;

// Differs from plain assignment in the held flag: a valid copy is marked as held, which makes
// IsInferred true even without any inference. An invalid source leaves the flag off.
void InputPoint::CopyFrom(const InputPoint& other) {
  *this = other;
  data_->held = data_->valid;
}

// Resets the contents and keeps the object, so data_ stays set.
void InputPoint::Clear() {
  *data_ = detail::InputPointData{};
}

// Replaces everything at once, including the held flag and the kept face, so nothing of an earlier
// solve remains.
void InputPoint::TakeData(detail::InputPointData data) {
  *data_ = std::move(data);
}

bool InputPoint::IsValid() const {
  return data_->valid;
}

// The reference leads into the stored data and shows a new value after TakeData or Clear. It says
// nothing about validity, which ReferencePosition tests first.
const cgmath::Point3<double>& InputPoint::Position() const {
  return data_->position;
}

const std::vector<detail::Inference>& InputPoint::Inferences() const {
  return data_->inferences;
}

std::vector<int32_t> InputPoint::InferenceTypes() const {
  std::vector<int32_t> kinds;
  kinds.reserve(data_->inferences.size());
  for (const Inference& inference : data_->inferences) kinds.push_back(static_cast<int32_t>(inference.Kind()));
  return kinds;
}

bool InputPoint::HasInferenceType(int32_t kind) const {
  return std::ranges::any_of(
      data_->inferences, [kind](const Inference& inference) { return static_cast<int32_t>(inference.Kind()) == kind; });
}

// A held point counts whatever its inferences are. Otherwise at least one must snap to geometry or
// come from another point; a point that is merely free does not count.
bool InputPoint::IsInferred() const {
  if (!data_->valid) return false;
  if (data_->held) return true;
  return std::ranges::any_of(data_->inferences, [](const Inference& inference) {
    return detail::SnapsToGeometry(inference.Kind()) || inference.Kind() == InferenceType::FromPoint;
  });
}

int32_t InputPoint::SnapStrength() const {
  return data_->snapStrength;
}

std::string_view InputPoint::Label() const {
  return data_->label;
}

std::optional<model::Vertex> InputPoint::EndpointElement() const {
  for (const Inference& inference : data_->inferences) {
    if (inference.Kind() == InferenceType::Endpoint) return inference.PayloadAs<InferredVertex>().vertex;
  }
  return std::nullopt;
}

// Takes the first edge in the order the solver stored the inferences, passing over those without
// one.
std::optional<model::Edge> InputPoint::SnappedElement() const {
  for (const Inference& inference : data_->inferences) {
    if (auto edge = EdgeOf(inference)) return edge;
  }
  return std::nullopt;
}

std::optional<cgmath::Vector3<double>> InputPoint::LineDirection() const {
  for (const Inference& inference : data_->inferences) {
    // Looks at the payload type and not at the kind, because whichever kind carries a line can
    // answer.
    if (const auto* line = std::get_if<detail::InferredLine>(&inference.Payload())) return line->direction;
  }
  return std::nullopt;
}

namespace {

// A face the point lies on comes before the face it kept. The pointer leads into data, so it must
// not outlive a change to it.
const InferredFace* FaceRecordOf(const detail::InputPointData& data) {
  for (const Inference& inference : data.inferences) {
    if (inference.Kind() == InferenceType::OnFace) return &inference.PayloadAs<InferredFace>();
  }
  return data.keptFace ? &*data.keptFace : nullptr;
}

}  // namespace

// Hands out the recorded face without checking that it still resolves; FacePlane makes that check
// because it reads the geometry.
std::optional<model::Face> InputPoint::Face() const {
  const InferredFace* record = FaceRecordOf(*data_);
  return record ? std::optional(record->face) : std::nullopt;
}

std::optional<cgmath::Plane3<double>> InputPoint::FacePlane() const {
  const InferredFace* record = FaceRecordOf(*data_);
  // The model's getters stop the process on a face that no longer resolves: ask first.
  if (record == nullptr || !record->face.IsValid()) return std::nullopt;
  const std::vector<model::EdgeUse> uses = record->face.GetOuterLoop().GetEdgeUses();
  if (uses.empty()) return std::nullopt;
  // One corner of the outer loop is enough to place the plane. It is read from the model and needs
  // the transform, while the normal is used as it was recorded.
  return cgmath::Plane3<double>{record->transform(uses.front().GetStart().GetPosition()), record->normal};
}

std::optional<cgmath::Affine3<double>> InputPoint::FaceTransform() const {
  const InferredFace* record = FaceRecordOf(*data_);
  return record ? std::optional(record->transform) : std::nullopt;
}

std::optional<model::InstancePath> InputPoint::FacePath() const {
  const InferredFace* record = FaceRecordOf(*data_);
  return record ? std::optional(record->path) : std::nullopt;
}

// Stops at the first inference that has a reference, as ReferenceTransform does, so the path and
// the transform belong together.
std::optional<model::InstancePath> InputPoint::ReferenceElement() const {
  for (const Inference& inference : data_->inferences) {
    if (const auto reference = ReferenceOf(inference)) return *reference->path;
  }
  return std::nullopt;
}

cgmath::Affine3<double> InputPoint::ReferenceTransform() const {
  for (const Inference& inference : data_->inferences) {
    if (const auto reference = ReferenceOf(inference)) return *reference->transform;
  }
  // With no reference the result is a default-constructed transform, so a caller that must tell
  // the cases apart can ask ReferenceElement.
  return cgmath::Affine3<double>{};
}

// Every inference that names a path must name this one, and a single mismatch decides against it.
// With Origin and OnFace together, only the face's path is compared.
bool InputPoint::LiesInPath(const model::InstancePath& path) const {
  if (!data_->valid) return false;
  bool any = false;
  for (const Inference& inference : data_->inferences) {
    const model::InstancePath* own = ContainingPathOf(inference);
    if (own == nullptr) continue;
    if (!SameSteps(*own, path)) return false;
    any = true;
  }
  if (any) return true;
  // The kept face is asked only when no inference took part, so it can never overrule one.
  return data_->keptFace && SameSteps(data_->keptFace->path, path);
}

}  // namespace viewport
