// Reference directions: the direction a reference point's inferences lie along, and its perpendiculars.
#include "detail/ReferenceDirections.h"

#include <cmath>

#include "detail/CandidateLine.h"

namespace viewport::detail {
namespace {

using Vector = cgmath::Vector3<double>;

// The sine of the angle between them is at most 1e-6, whatever their orientation.
bool AreParallelDirections(const Vector& u, const Vector& v) {
  // Working with squares avoids square roots, and because the squared cross product equals both
  // squared lengths times the squared sine, 1e-12 is 1e-6 squared. Neither vector needs to be
  // normalised. A zero vector gives 0 <= 0 and so counts as parallel to everything.
  return cgmath::LengthSquared(cgmath::Cross(u, v)) <= 1e-12 * cgmath::LengthSquared(u) * cgmath::LengthSquared(v);
}

// Opposite directions count as the same one here, so a vector that points backwards along an axis
// or along an earlier entry is not added either.
void AppendUnlessParallel(const Vector& unit, const std::array<Vector, 3>& axes, std::vector<Vector>& directions) {
  for (const Vector& axis : axes) {
    if (AreParallelDirections(unit, axis)) return;
  }
  for (const Vector& listed : directions) {
    if (AreParallelDirections(unit, listed)) return;
  }
  directions.push_back(unit);
}

std::optional<Vector> DirectionOfRecord(const Inference& record) {
  switch (record.Kind()) {
    case InferenceType::Endpoint: {
      const auto& vertex = record.PayloadAs<InferredVertex>();
      return EdgeDirection(vertex.edge, vertex.transform);
    }
    case InferenceType::Midpoint:
    case InferenceType::OnEdge: {
      const auto& edge = record.PayloadAs<InferredEdge>();
      return EdgeDirection(edge.edge, edge.transform);
    }
    case InferenceType::OnLine:
      return record.PayloadAs<InferredLine>().direction;
    case InferenceType::Perpendicular: {
      const auto& perpendicular = record.PayloadAs<InferredPerpendicular>();
      // A record that names an edge takes its direction from that edge and its transform; the
      // stored direction serves only when there is no edge.
      if (perpendicular.edge) return EdgeDirection(*perpendicular.edge, perpendicular.transform);
      return perpendicular.direction;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// The order of the records decides: the first one that yields a direction wins, and records
// without one are passed over rather than ending the search.
std::optional<Vector> ReferenceDirection(std::span<const Inference> records) {
  for (const Inference& record : records) {
    if (std::optional<Vector> direction = DirectionOfRecord(record)) return direction;
  }
  return std::nullopt;
}

void AddPerpendicularDirections(const Vector& reference, const Vector& normal, const std::array<Vector, 3>& axes,
                                std::vector<Vector>& directions) {
  const double d = cgmath::LengthSquared(reference);
  // The limit applies to a squared length, so references shorter than about 1e-7 are dropped
  // before the division by d below.
  if (d <= 1e-14 || !std::isfinite(d)) return;
  const double scale = std::sqrt(cgmath::LengthSquared(normal) * d);

  const Vector in_plane = cgmath::Cross(reference, normal);
  const double in_plane_length = cgmath::Length(in_plane);
  // The cross product's length is scale times the sine of the angle between reference and normal,
  // so the test is on the angle whatever the vectors' lengths. A reference along the normal, or a
  // zero normal, adds nothing here.
  if (std::isfinite(in_plane_length) && in_plane_length > 1e-7 * scale) {
    AppendUnlessParallel(in_plane / in_plane_length, axes, directions);
  }

  const Vector& blue = axes[2];
  // Subtracting blue's share along the reference leaves the part at right angles to it. With blue
  // (0, 0, 1) and reference (1, 0, 1), d is 2 and the dot product 1, which leaves (-0.5, 0, 0.5).
  // A reference along blue leaves nothing to add.
  const Vector toward_blue = blue - (cgmath::Dot(blue, reference) / d) * reference;
  const double toward_blue_length = cgmath::Length(toward_blue);
  if (!std::isfinite(toward_blue_length) || toward_blue_length <= 1e-7 * scale) return;
  AppendUnlessParallel(toward_blue / toward_blue_length, axes, directions);
}

}  // namespace viewport::detail
