// The read-only picture of one solid operand in the coordinates of a boolean, every normal pointing out of its
// material, and the point queries the boolean evaluation asks of it.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "derived/detail/Shells.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/geometry/BoxTree.h"
#include "foundation/parallel/StopToken.h"
#include "model/Entities.h"
#include "model/Face.h"

namespace model::detail {

class ModelState;

struct OperandShell {
  // The faces that have a normal, in the context's face order, each normal outward.
  std::vector<FacePolygon> faces;
  // The face each of `faces` was read from; empty for the one-face shells.
  std::vector<EntityId> sources;
  // Over the boxes of the faces' outer loops grown by kShellBoxMargin. Absent for the one-face shells the seam
  // merge tests against; an empty shell (the missing operand of a one-solid evaluation) has no faces.
  std::optional<geometry::BoxTree> tree;
  // Holds every face's box; nothing outside it lies on or inside the shell.
  cgmath::BBox3<double> bounds;
};

inline constexpr double kShellBoxMargin = 2e-7;
// How far off a face's plane a point still lies on the face.
inline constexpr double kShellPlaneTolerance = 1e-7;

// Where a point lies against a shell.
struct ShellClassification {
  // The outward normal of the face the point lies on; meaningful when `on`.
  cgmath::Vector3<double> normal;
  bool on = false;
  // Meaningful when not `on`: the point lies inside the operand's material.
  bool inside = false;
};

// The faces of `entities` mapped by `transformation`, each edge-connected shell turned so that its normals point
// out of the material: a shell whose probe point just in front of a face lies inside all faces is turned round,
// so that a cavity's faces point into the cavity.
[[nodiscard]] OperandShell BuildOperandShell(const Entities& entities, const cgmath::Affine3<double>& transformation);

// The outward normal of the first face (in face order) whose plane passes within kShellPlaneTolerance of the point
// and whose loops contain it.
[[nodiscard]] std::optional<cgmath::Vector3<double>> FindShellFace(const OperandShell& shell,
                                                                   const cgmath::Point3<double>& point);

// On a face (FindShellFace), else inside or outside by PointInsideFaces. Nothing when no containment ray decides.
[[nodiscard]] std::optional<ShellClassification> ClassifyAgainstShell(const OperandShell& shell,
                                                                      const cgmath::Point3<double>& point);

// Some two of the shells touch: a face of one has an outer-loop point within 1e-9 of the plane of a face of the
// other whose box, grown by 1e-9, overlaps its own grown box. Stopped when the run's stop cut the search short.
[[nodiscard]] std::expected<bool, parallel::Stopped> AnyShellsTouch(std::span<const OperandShell> shells);

// Whether an interior point of the face lies on each of the shells; all false for a face without normal or
// interior point.
[[nodiscard]] std::vector<bool> FaceShellMembership(const Face& face, std::span<const OperandShell> shells);

// Every loop point of `a` lies within 1e-9 of the plane of `b`'s outer loop (either facing); false when `b` has no
// normal.
[[nodiscard]] bool IsCoplanarWith(const Face& a, const Face& b);

// A point strictly inside the live face, with its normal; nothing for a face without either.
struct FaceSample {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;
};
[[nodiscard]] std::optional<FaceSample> SampleFace(const Face& face);
// SampleFace of each live face, read from the records in parallel; the state must not change meanwhile. Stopped when
// the run's stop left faces unread.
[[nodiscard]] std::expected<std::vector<std::optional<FaceSample>>, parallel::Stopped> SampleFaces(
    const ModelState& state, std::span<const Face> faces);

}  // namespace model::detail
