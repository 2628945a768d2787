// One possible snap of one solve: a position with its kind and what ranking, filtering, intersecting and
// building the input point's record need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "detail/Inference.h"
#include "foundation/cgmath/Affine3.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/Vertex.h"

namespace viewport::detail {

// The screen distance makers pass when they have none.
inline constexpr float kNoScreenDistance = 3.4028235e38f;

// A value that lives within one solve; its handles and path refer weakly to the model.
struct Candidate {
  Candidate(const cgmath::Point3<double>& position, InferenceType kind, int32_t rank_class, float screen_distance,
            double view_depth, std::optional<model::Vertex> vertex, std::optional<model::Edge> edge,
            std::optional<model::Face> face, std::optional<model::InstancePath> path,
            const cgmath::Affine3<double>& transform, const std::optional<cgmath::Vector3<double>>& normal,
            const cgmath::Point3<double>& line_origin, const cgmath::Vector3<double>& line_direction)
      : position(position),
        kind(kind),
        rankClass(rank_class),
        screenDistance(screen_distance),
        viewDepth(view_depth),
        vertex(std::move(vertex)),
        edge(std::move(edge)),
        face(std::move(face)),
        path(std::move(path)),
        transform(transform),
        normal(normal),
        lineOrigin(line_origin),
        lineDirection(line_direction) {}

  // Set only when the lock filter moves a point snap onto the lock line: where it was and what it was.
  std::optional<InferredFromPoint> derivedFrom;
  cgmath::Point3<double> position;  // world
  InferenceType kind;
  int32_t rankClass;                    // 0 best: the first ranking key
  float screenDistance;                 // pixels from the pointer to the projected position
  double viewDepth;                     // in front of the eye along the view direction
  std::optional<model::Vertex> vertex;  // an Endpoint's
  std::optional<model::Edge> edge;      // the edge an Endpoint, Intersection, Midpoint, On Edge or Perpendicular is on
  std::optional<model::Face> face;      // an On Face's
  std::optional<model::InstancePath> path;        // with the element as leaf where it could be attached
  cgmath::Affine3<double> transform;              // the occurrence's, context to world
  std::optional<cgmath::Vector3<double>> normal;  // an On Face's, world
  cgmath::Point3<double> lineOrigin;              // the candidate's line: axes, locks, directions, lines, snaps
  cgmath::Vector3<double> lineDirection;          // not normalised
  std::string label;                              // a Snap's
  int32_t snapLine = 0;                           // 1 when a Snap stands for a plugin line target
  bool infinite = false;                          // a Snap line that is infinite rather than a segment
};

}  // namespace viewport::detail
