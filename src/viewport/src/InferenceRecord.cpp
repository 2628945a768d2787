// Inference records made from candidates.
#include "detail/InferenceRecord.h"

#include "model/Model.h"

namespace viewport::detail {

namespace {

// Records hold a path by value and have no way to say "none", so the shared empty path fills the
// gap.
model::InstancePath PathOrEmpty(const Candidate& candidate) {
  return candidate.path ? *candidate.path : EmptyInstancePath();
}

template <typename Handle>
Handle HandleOrEmpty(const std::optional<Handle>& handle) {
  // The substitute handle has an empty model reference and a default id. Users of a record must
  // therefore check a handle before following it.
  return handle ? *handle : Handle({}, model::EntityId{});
}

InferredFrame FrameOf(const Candidate& candidate) {
  return {PathOrEmpty(candidate), candidate.transform};
}

InferredEdge EdgeRecordOf(const Candidate& candidate) {
  return {HandleOrEmpty(candidate.edge), PathOrEmpty(candidate), candidate.transform};
}

InferredLine LineOf(const Candidate& candidate) {
  return {candidate.lineOrigin, candidate.lineDirection};
}

}  // namespace

// The path is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. The model is destroyed as the lambda returns, leaving a path that no
// longer leads to a live model.
const model::InstancePath& EmptyInstancePath() {
  // Paths can only be made from a model; one whose model is already gone stands for "no model".
  static const model::InstancePath empty = [] {
    const model::Model gone;
    return *model::InstancePath::Root(gone);
  }();
  return empty;
}

// Each case must build the payload alternative that PayloadIndexOf in Inference.cpp names for the
// kind, otherwise the Inference constructor aborts. A new kind with a payload needs a change in
// both places.
Inference MakeInferenceRecord(const Candidate& candidate) {
  const InferenceType kind = candidate.kind;
  switch (kind) {
    case InferenceType::Origin:
    case InferenceType::Free:
      return Inference(kind, FrameOf(candidate));
    case InferenceType::Endpoint:
      // Vertex and edge are filled in independently, so an endpoint may carry a real one beside an
      // empty one.
      return Inference(kind, InferredVertex{HandleOrEmpty(candidate.vertex), HandleOrEmpty(candidate.edge),
                                            PathOrEmpty(candidate), candidate.transform});
    case InferenceType::Intersection:
    case InferenceType::Midpoint:
    case InferenceType::OnEdge:
      return Inference(kind, EdgeRecordOf(candidate));
    case InferenceType::OnFace:
      // A face candidate without a normal gets the zero vector, which must not be normalised.
      return Inference(kind, InferredFace{HandleOrEmpty(candidate.face), PathOrEmpty(candidate), candidate.transform,
                                          candidate.normal.value_or(cgmath::Vector3<double>{})});
    case InferenceType::OnLine:
    case InferenceType::OnSection:
    case InferenceType::OnRedAxis:
    case InferenceType::OnGreenAxis:
    case InferenceType::OnBlueAxis:
    case InferenceType::PerpendicularToEdge:
      return Inference(kind, LineOf(candidate));
    case InferenceType::FromPoint:
      // The record only marks the alignment; the solver adds the real source as its own record.
      return Inference(kind, InferredFromPoint{{}, InferredFrame{EmptyInstancePath(), {}}, std::nullopt});
    case InferenceType::Perpendicular:
      // Edge and path stay optional here instead of being replaced by empty ones. The line
      // direction is stored only when there is no edge to take it from.
      return Inference(kind,
                       InferredPerpendicular{candidate.edge, candidate.path, candidate.transform,
                                             candidate.edge ? std::nullopt : std::optional(candidate.lineDirection)});
    case InferenceType::Snap:
      return Inference(kind, InferredSnap{candidate.label});
    default:
      break;
  }
  // The remaining kinds from 1 to 35 carry no payload. A number outside that range cannot be kept
  // as it is and becomes a free point with an empty frame.
  const auto number = static_cast<int32_t>(kind);
  if (number >= 1 && number <= 35) return Inference(kind);
  return Inference(InferenceType::Free, InferredFrame{EmptyInstancePath(), {}});
}

}  // namespace viewport::detail
