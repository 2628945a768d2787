// Operand shells: built once per boolean from an operand's faces and searched through a box tree for every point.
#include "solids/detail/OperandShells.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <expected>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/SearchBox.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {
namespace operand_shells {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

constexpr double kTouchTolerance = 1e-9;
// Sampling a face costs its interior point search, enough to split the pass from this many faces on.
constexpr size_t kParallelSamples = 256;
// Trying a face for a touch costs a tree query, enough to split the pass from this many faces on.
constexpr size_t kParallelTouchFaces = 256;
// How far in front of a face the orientation probe of a shell starts.
constexpr double kProbeOffset = 1e-6;

bool BoxHolds(const cgmath::BBox3<double>& box, const Point3& p) {
  return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
         p.z <= box.max.z;
}

bool OnFace(const FacePolygon& face, const Point3& p) {
  return std::abs(cgmath::Dot(p - face.loops.front().front(), face.normal)) <= kShellPlaneTolerance && face.Contains(p);
}

// An interior point of the face with these loops, and the outer loop's normal.
std::optional<FaceSample> SampleLoops(const PolygonSet& loops) {
  if (loops.empty()) return std::nullopt;
  const std::optional<Vector3> normal = geometry::PolygonNormal(loops.front());
  if (!normal) return std::nullopt;
  const std::optional<Point3> point = FaceInteriorPoint(loops, *normal);
  if (!point) return std::nullopt;
  return FaceSample{*point, *normal};
}

// A shell's face boxes grown by the touch tolerance, and a tree that finds every box meeting a given one: the
// shell's own, whose boxes hold these, or else one over them.
struct TouchBoxes {
  std::vector<cgmath::BBox3<double>> boxes;
  std::optional<geometry::BoxTree> own_tree;
  const geometry::BoxTree* tree = nullptr;

  explicit TouchBoxes(const OperandShell& shell) : boxes(FaceBoxes(shell.faces, kTouchTolerance)) {
    static_assert(kShellBoxMargin >= kTouchTolerance);
    if (shell.tree) {
      tree = &*shell.tree;
    } else {
      tree = &own_tree.emplace();
      own_tree->Build(boxes);
    }
  }
};

// Whether face i of `a` has an outer-loop point on the plane of a face of `b` whose touch box meets its own.
bool FaceTouches(const OperandShell& a, const TouchBoxes& a_boxes, size_t i, const OperandShell& b,
                 const TouchBoxes& b_boxes) {
  // The shell bounds hold every touch box, so a face box outside them meets none.
  if (!b.bounds.Intersects(a_boxes.boxes[i])) return false;
  for (const size_t j : b_boxes.tree->Query(a_boxes.boxes[i])) {
    if (!geometry::SearchBoxesOverlap(b_boxes.boxes[j], a_boxes.boxes[i])) continue;
    const FacePolygon& g = b.faces[j];
    const Point3& origin = g.loops.front().front();
    const bool touches = std::ranges::any_of(a.faces[i].loops.front(), [&](const Point3& s) {
      return std::abs(cgmath::Dot(s - origin, g.normal)) <= kTouchTolerance;
    });
    if (touches) return true;
  }
  return false;
}

// Whether a face of `a` touches a face of `b`, one way round. The shells and trees are only read, so the faces are
// tried in parallel; a stop ends the search.
std::expected<bool, parallel::Stopped> Touches(const OperandShell& a, const TouchBoxes& a_boxes, const OperandShell& b,
                                               const TouchBoxes& b_boxes) {
  std::atomic<bool> touching = false;
  parallel::ParallelFor(a.faces.size(), kParallelTouchFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !touching.load(std::memory_order_relaxed) && !StopRequested(); ++i) {
      if (FaceTouches(a, a_boxes, i, b, b_boxes)) touching.store(true, std::memory_order_relaxed);
    }
  });
  if (touching.load()) return true;
  if (StopRequested()) return std::unexpected(parallel::Stopped{});
  return false;
}

}  // namespace operand_shells
}  // namespace

OperandShell BuildOperandShell(const Entities& entities, const cgmath::Affine3<double>& transformation) {
  const std::vector<Face> faces = entities.GetFaces();
  const std::vector<uint32_t> labels = GroupFacesByEdges(faces);
  // Reading the loops touches no index, so the faces are read in parallel.
  std::vector<std::optional<FacePolygon>> read(faces.size());
  if (const std::shared_ptr<ModelState> state = entities.GetState().lock()) {
    parallel::ParallelFor(faces.size(), operand_shells::kParallelSamples, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        PolygonSet loops = FaceLoopPolygons(*state, faces[i].GetId(), transformation);
        if (loops.empty()) continue;
        const std::optional<operand_shells::Vector3> normal = geometry::PolygonNormal(loops.front());
        if (normal) read[i] = FacePolygon{std::move(loops), *normal};
      }
    });
  }
  OperandShell shell;
  std::vector<uint32_t> kept_labels;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!read[i]) continue;
    shell.faces.push_back(*std::move(read[i]));
    shell.sources.push_back(faces[i].GetId());
    kept_labels.push_back(labels[i]);
  }
  geometry::BoxTree& tree = shell.tree.emplace();
  std::vector<cgmath::BBox3<double>> boxes = FaceBoxes(shell.faces, kShellBoxMargin);
  for (const cgmath::BBox3<double>& box : boxes) shell.bounds.Grow(box);
  tree.Build(std::move(boxes));
  const uint32_t label_count = kept_labels.empty() ? 0 : *std::ranges::max_element(kept_labels) + 1;
  for (uint32_t label = 0; label < label_count; ++label) {
    // The first face of the shell whose probe decides: a probe whose every ray is ambiguous tells nothing.
    std::optional<bool> reversed;
    for (size_t i = 0; i < shell.faces.size() && !reversed; ++i) {
      if (kept_labels[i] != label) continue;
      const FacePolygon& face = shell.faces[i];
      const std::optional<operand_shells::Point3> sample = FaceInteriorPoint(face.loops, face.normal);
      if (!sample) continue;
      reversed = PointInsideFaces(shell.faces, *sample + face.normal * operand_shells::kProbeOffset, &tree);
    }
    if (!reversed.value_or(false)) continue;
    for (size_t i = 0; i < shell.faces.size(); ++i) {
      if (kept_labels[i] == label) shell.faces[i].normal = -shell.faces[i].normal;
    }
  }
  return shell;
}

std::optional<cgmath::Vector3<double>> FindShellFace(const OperandShell& shell, const cgmath::Point3<double>& point) {
  if (!shell.tree) {
    for (const FacePolygon& face : shell.faces) {
      if (operand_shells::OnFace(face, point)) return face.normal;
    }
    return std::nullopt;
  }
  if (!operand_shells::BoxHolds(shell.bounds, point)) return std::nullopt;
  const auto holds = [&](const cgmath::BBox3<double>& box) { return operand_shells::BoxHolds(box, point); };
  for (const size_t i : shell.tree->CollectWhere(holds)) {
    if (operand_shells::OnFace(shell.faces[i], point)) return shell.faces[i].normal;
  }
  return std::nullopt;
}

std::optional<ShellClassification> ClassifyAgainstShell(const OperandShell& shell,
                                                        const cgmath::Point3<double>& point) {
  if (const std::optional<operand_shells::Vector3> normal = FindShellFace(shell, point)) {
    return ShellClassification{*normal, true, false};
  }
  const std::optional<bool> inside = PointInsideFaces(shell.faces, point, shell.tree ? &*shell.tree : nullptr);
  if (!inside) return std::nullopt;
  return ShellClassification{{}, false, *inside};
}

std::optional<FaceSample> SampleFace(const Face& face) {
  return operand_shells::SampleLoops(face.LoopPolygons({}));
}

std::expected<std::vector<std::optional<FaceSample>>, parallel::Stopped> SampleFaces(const ModelState& state,
                                                                                     std::span<const Face> faces) {
  std::vector<std::optional<FaceSample>> samples(faces.size());
  parallel::ParallelFor(faces.size(), operand_shells::kParallelSamples, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !StopRequested(); ++i) {
      samples[i] = operand_shells::SampleLoops(FaceLoopPolygons(state, faces[i].GetId(), {}));
    }
  });
  if (StopRequested()) return std::unexpected(parallel::Stopped{});
  return samples;
}

std::expected<bool, parallel::Stopped> AnyShellsTouch(std::span<const OperandShell> shells) {
  using operand_shells::TouchBoxes;
  // Built once per shell for all the pairs it is part of.
  std::vector<std::optional<TouchBoxes>> boxes(shells.size());
  const auto boxes_of = [&](size_t k) -> const TouchBoxes& {
    if (!boxes[k]) boxes[k].emplace(shells[k]);
    return *boxes[k];
  };
  for (size_t i = 0; i < shells.size(); ++i) {
    for (size_t j = i + 1; j < shells.size(); ++j) {
      const OperandShell& a = shells[i];
      const OperandShell& b = shells[j];
      // Shell bounds carry a wider margin than the touch tolerance, so shells apart by them cannot touch.
      if (a.faces.empty() || b.faces.empty() || !a.bounds.Intersects(b.bounds)) continue;
      if (StopRequested()) return std::unexpected(parallel::Stopped{});
      const std::expected<bool, parallel::Stopped> a_on_b = operand_shells::Touches(a, boxes_of(i), b, boxes_of(j));
      if (!a_on_b || *a_on_b) return a_on_b;
      const std::expected<bool, parallel::Stopped> b_on_a = operand_shells::Touches(b, boxes_of(j), a, boxes_of(i));
      if (!b_on_a || *b_on_a) return b_on_a;
    }
  }
  return false;
}

std::vector<bool> FaceShellMembership(const Face& face, std::span<const OperandShell> shells) {
  std::vector<bool> membership(shells.size(), false);
  const std::optional<FaceSample> sample = SampleFace(face);
  if (!sample) return membership;
  for (size_t k = 0; k < shells.size(); ++k) membership[k] = FindShellFace(shells[k], sample->point).has_value();
  return membership;
}

bool IsCoplanarWith(const Face& a, const Face& b) {
  const std::vector<std::vector<operand_shells::Point3>> plane_loops = b.LoopPolygons({});
  if (plane_loops.empty()) return false;
  const std::optional<operand_shells::Vector3> normal = geometry::PolygonNormal(plane_loops.front());
  if (!normal) return false;
  const operand_shells::Point3& origin = plane_loops.front().front();
  for (const std::vector<operand_shells::Point3>& loop : a.LoopPolygons({})) {
    for (const operand_shells::Point3& q : loop) {
      if (std::abs(cgmath::Dot(q - origin, *normal)) > operand_shells::kTouchTolerance) return false;
    }
  }
  return true;
}

}  // namespace model::detail
