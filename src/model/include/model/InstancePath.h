// A place in the model's instance tree: the root context, a chain of groups and component instances, and
// optionally one element of the innermost context.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/ModelError.h"

namespace model {

class Model;

namespace detail {
class OccurrencePaths;
}

// The view's reveal options.
struct VisibilityOptions {
  bool show_hidden_geometry = false;
  bool show_hidden_objects = false;
};

// The first camera-facing component instance on a path: the number of steps up to and including it, and the
// product of their transforms, which maps the facing definition's coordinates to root coordinates.
struct FacingCameraPrefix {
  uint64_t step_count = 0;
  cgmath::Affine3<double> transform;
  friend bool operator==(const FacingCameraPrefix&, const FacingCameraPrefix&) = default;
};

// A value that never keeps its model alive. Validity is not stored: every edit may break a path (an erased group,
// an exploded instance), so each question that needs a valid path checks it again. Building fails with code 0 and,
// where an element was given, that element's id.
class InstancePath {
 public:
  // Fails with "model is not valid" for a moved-from model.
  [[nodiscard]] static std::expected<InstancePath, ModelError> Root(const Model& model);
  // Appends each element as a step, except that a last element that is no group or component instance becomes
  // the leaf; the first refused step's error is returned.
  [[nodiscard]] static std::expected<InstancePath, ModelError> FromElements(const Model& model,
                                                                            std::span<const DrawingElement> elements);

  // One step deeper: the container must live directly in the context this path points into.
  [[nodiscard]] std::expected<InstancePath, ModelError> Append(const DrawingElement& container) const;
  // The same steps ending in `element`, which must live directly in the context this path points into.
  [[nodiscard]] std::expected<InstancePath, ModelError> AttachLeaf(const DrawingElement& element) const;

  // The model exists, each step is a live group or component instance of the context its predecessor opens, and
  // the leaf, if any, is live in the last one.
  bool IsValid() const;
  bool IsRoot() const;
  bool HasLeaf() const { return leaf_.has_value(); }
  const std::optional<DrawingElement>& GetLeaf() const { return leaf_; }
  // Outermost first; the leaf is not a step.
  std::span<const DrawingElement> GetSteps() const { return steps_; }
  // Without the leaf when there is one, else without the last step; none for an invalid or root path.
  std::optional<InstancePath> GetParent() const;
  // The context the path points into; a handle that is never valid when the path is invalid or has a leaf.
  Entities GetEntities() const;
  // From the innermost context to world coordinates: the steps' placements composed from the root down; the
  // identity for an invalid path.
  cgmath::Affine3<double> GetTransformation() const;
  // Where the path first passes a component instance whose definition faces the camera (groups never do); later
  // facing instances do not count. None for an invalid path or one without such a step.
  std::optional<FacingCameraPrefix> GetFacingCameraPrefix() const;
  std::optional<uint64_t> GetModelRevision() const;
  bool HasActiveOperation() const;
  const std::weak_ptr<detail::ModelState>& GetState() const { return state_; }

  // Same model (even when it is gone), equal steps in order, and equal leaves or none.
  friend bool operator==(const InstancePath& a, const InstancePath& b);

 private:
  friend class detail::OccurrencePaths;

  explicit InstancePath(std::weak_ptr<detail::ModelState> state) : state_(std::move(state)) {}
  // The context of the last step when every step checks out (the leaf is not looked at).
  std::optional<uint64_t> ResolveStepsContext(const detail::ModelState& state) const;
  // The same, and the leaf checked as well, when the model still exists.
  std::optional<uint64_t> ResolveContext() const;

  std::weak_ptr<detail::ModelState> state_;
  std::vector<DrawingElement> steps_;
  std::optional<DrawingElement> leaf_;
};

}  // namespace model
