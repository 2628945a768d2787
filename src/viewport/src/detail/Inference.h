// The inference record an input point carries: its kind and the payload of that kind, and what each kind means
// for labels and snapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/Vertex.h"
#include "viewport/InferenceType.h"

namespace viewport::detail {

// Origin and Free: the drawing context the point belongs to.
struct InferredFrame {
  model::InstancePath path;
  cgmath::Affine3<double> transform;  // context to world
};

// Endpoint.
struct InferredVertex {
  model::Vertex vertex;
  model::Edge edge;          // the edge the vertex was found on
  model::InstancePath path;  // the occurrence's path with the vertex as leaf
  cgmath::Affine3<double> transform;
};

// Intersection, Midpoint and On Edge.
struct InferredEdge {
  model::Edge edge;
  model::InstancePath path;  // the occurrence's path with the edge as leaf
  cgmath::Affine3<double> transform;
};

// On Face, and the face an input point keeps.
struct InferredFace {
  model::Face face;
  model::InstancePath path;  // the occurrence's path with the face as leaf
  cgmath::Affine3<double> transform;
  cgmath::Vector3<double> normal;  // world, as the solver found it: not necessarily unit, zero when unknown
};

// On Line, On Section, the three axes and Perpendicular to Edge: the line in world coordinates.
struct InferredLine {
  cgmath::Point3<double> origin;
  cgmath::Vector3<double> direction;
};

// Perpendicular: the foot lies on an edge, or on a line given by its direction.
struct InferredPerpendicular {
  std::optional<model::Edge> edge;
  std::optional<model::InstancePath> path;
  cgmath::Affine3<double> transform;
  std::optional<cgmath::Vector3<double>> direction;  // only without an edge
};

// The source of a From Point alignment, shown as its own inference: in order Origin, Endpoint, Midpoint,
// Intersection.
using FromPointSource = std::variant<InferredFrame, InferredVertex, InferredEdge, InferredEdge>;

// The kind a From Point source is shown as.
InferenceType SourceKind(const FromPointSource& source);

struct InferredFromPoint {
  cgmath::Point3<double> sourcePosition;  // world
  FromPointSource source;
  std::optional<InferenceType> axis;  // OnRedAxis, OnGreenAxis or OnBlueAxis
};

// Snap: a plugin's snap target.
struct InferredSnap {
  std::string label;
};

// Alternative 0 is the kinds without payload.
using InferencePayload = std::variant<std::monostate, InferredFrame, InferredVertex, InferredEdge, InferredFace,
                                      InferredLine, InferredPerpendicular, InferredFromPoint, InferredSnap>;

// A value: copies own their paths and labels; handles inside refer weakly to the model, so a record never keeps a
// model alive and outlives it safely.
class Inference {
 public:
  // Expects the payload type of `kind` (std::monostate for kinds without payload); a mismatch ends the process.
  explicit Inference(InferenceType kind, InferencePayload payload = {});

  InferenceType Kind() const { return kind_; }
  const InferencePayload& Payload() const { return payload_; }
  // For readers that know the kind; expects the payload type of the record's kind.
  template <typename T>
  const T& PayloadAs() const {
    return std::get<T>(payload_);
  }

 private:
  InferenceType kind_;
  InferencePayload payload_;
};

// The kind's display label; empty for Free and for numbers outside 1 to 35.
std::string_view InferenceLabel(InferenceType kind);
// Whether the kind counts as snapping to geometry.
bool SnapsToGeometry(InferenceType kind);
// 0 pinned to a point-like feature, 1 held on a line, 2 on a face or free; 3 for numbers outside 1 to 35.
int32_t SnapClassOf(InferenceType kind);

}  // namespace viewport::detail
