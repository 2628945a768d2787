// Every place a drawing context occurs in the model: once per chain of groups and component instances that
// places it, each under its own accumulated transform and inherited paint.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>

#include "foundation/cgmath/Affine3.h"
#include "model/Color.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/Material.h"
#include "model/ModelError.h"

namespace model {

class Model;

struct ContextOccurrence {
  // From the root to this context, without a leaf.
  InstancePath path;
  Entities entities;
  // From the context's coordinates to root coordinates: the step transforms composed, outermost on the left.
  cgmath::Affine3<double> transform;
  // Whose contents this context is; absent for the root context.
  std::optional<ComponentDefinition> definition;
  // The colour of the innermost painted step, and its material when that one has a texture or a physically based
  // finish: a plain colour further in drops a textured material inherited from further out.
  std::optional<Color> inherited_color;
  std::optional<Material> inherited_material;
  // The first camera-facing instance on the path. The transform above is never turned toward a camera: clients
  // that show facing contents apply the turn at this step themselves.
  std::optional<FacingCameraPrefix> facing_camera;
};

// A face gathered by a face collector, with the transform to the collector's coordinates and the index of the
// input element it was gathered for.
struct FaceOccurrence {
  Face face;
  cgmath::Affine3<double> transform;
  uint64_t source_index = 0;
};

// Receives each occurrence, which lives only for the call.
using ContextOccurrenceVisitor = std::function<void(const ContextOccurrence&)>;
// Whether the walk opens a group or component instance whose contents are `definition`.
using ContextOccurrenceFilter = std::function<bool(const ComponentDefinition& definition)>;

// Calls `visit` for the context `path` points into and for every occurrence of every context nested below it,
// depth first: a context before what it holds, all component instances (with their contents) before all groups,
// siblings in list order. Nothing is filtered: hidden containers and hidden layers are each client's business.
// Code 0 "occurrence traversal requires a valid drawing context" for an invalid path or one with a leaf, before
// any call; a step that cannot be appended ends the walk with its error, the calls made so far standing.
[[nodiscard]] std::expected<void, ModelError> VisitContextOccurrences(const InstancePath& path,
                                                                      const ContextOccurrenceVisitor& visit);
// As above, but a container whose definition `enter` refuses is neither visited nor walked into.
[[nodiscard]] std::expected<void, ModelError> VisitContextOccurrences(const InstancePath& path,
                                                                      const ContextOccurrenceVisitor& visit,
                                                                      const ContextOccurrenceFilter& enter);

// The drawing contexts, by index, among `contexts` and those of the definitions whose groups or component instances
// place one of them, at any depth: the definitions a walk must enter to meet them (the root, which every walk
// enters, is not looked for). Found from `contexts` upward, so deep nesting needs no recursion.
[[nodiscard]] std::unordered_set<uint64_t> ContextsReaching(const Model& model, std::span<const uint64_t> contexts);

}  // namespace model
