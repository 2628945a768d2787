// Instance paths: building them step by step, checking them against the current model, and what they point to.
#include "model/InstancePath.h"

#include <utility>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"
#include "model/Model.h"

namespace model {
namespace {

// The live record of an element of the model `state`, or null.
const detail::EntityRecord* FindLiveOf(const std::shared_ptr<detail::ModelState>& state, const Entity& element) {
  // The owner is compared before the lookup, because the same id in another model could name a
  // different element.
  if (!detail::SameOwner(element.GetState(), state)) return nullptr;
  return state->entities.FindLive(element.GetId());
}

// Checks the payload but not that the record is live. The callers here pass steps that path
// resolution has already found live.
const detail::ContainerRecord& StepContainer(const detail::ModelState& state, EntityId step) {
  const auto* container = state.entities[step].payload.GetIf<detail::ContainerRecord>();
  QUARVEL_CHECK(container != nullptr, "src\\model\\src\\InstancePath", "path step {} holds no container",
                step.GetValue());
  return *container;
}

// The live definition a live container places.
const detail::ComponentDefinitionRecord& StepDefinition(const detail::ModelState& state, EntityId step) {
  const EntityId definition = StepContainer(state, step).definition;
  const detail::EntityRecord* record = state.entities.FindLive(definition);
  const auto* payload = record == nullptr ? nullptr : record->payload.GetIf<detail::ComponentDefinitionRecord>();
  QUARVEL_CHECK(payload != nullptr && payload->context < state.contexts.size(), "src\\model\\src\\InstancePath",
                "container {} places no live definition", step.GetValue());
  return *payload;
}

// The context a live container opens: its definition's contents.
uint64_t OpenedContext(const detail::ModelState& state, EntityId step) {
  return StepDefinition(state, step).context;
}

ModelError PathError(std::string message, const Entity& element) {
  return ModelError::InvalidEntity(std::move(message), element.GetId());
}

}  // namespace

// A new path has no steps and stands for context 0. The path locks its state on each use and does
// not keep the model alive.
std::expected<InstancePath, ModelError> InstancePath::Root(const Model& model) {
  if (model.GetState() == nullptr) return std::unexpected(ModelError::InvalidEntity("model is not valid"));
  return InstancePath(model.GetState());
}

// Extends the root path one element at a time and stops at the first error, which is returned. An
// empty span gives the root path.
std::expected<InstancePath, ModelError> InstancePath::FromElements(const Model& model,
                                                                   std::span<const DrawingElement> elements) {
  auto path = Root(model);
  for (size_t i = 0; i < elements.size() && path; ++i) {
    // Only the last element can be a leaf, and only if its handle is not of a container type. A
    // container followed by an edge is appended and then given the edge as leaf; with the edge
    // first, Append rejects it.
    const bool leaf = i + 1 == elements.size() && !detail::IsContainerType(elements[i].GetType());
    path = leaf ? path->AttachLeaf(elements[i]) : path->Append(elements[i]);
  }
  return path;
}

// Each step must be live, be a container and belong to the context opened by the step before it.
// Those tests come before OpenedContext, so a stale step gives an empty result instead of reaching
// its check. With no steps the result is context 0.
std::optional<uint64_t> InstancePath::ResolveStepsContext(const detail::ModelState& state) const {
  uint64_t context = 0;
  for (const DrawingElement& step : steps_) {
    const detail::EntityRecord* record = state.entities.FindLive(step.GetId());
    if (record == nullptr || !detail::IsContainerType(record->type) || !Entities(state_, context).Contains(step)) {
      return std::nullopt;
    }
    context = OpenedContext(state, step.GetId());
  }
  return context;
}

// Resolved again on each call, so a path can stop being valid after an edit. A leaf opens nothing:
// the result is the context that holds it.
std::optional<uint64_t> InstancePath::ResolveContext() const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  if (state == nullptr) return std::nullopt;
  const std::optional<uint64_t> context = ResolveStepsContext(*state);
  if (!context || (leaf_ && !Entities(state_, *context).Contains(*leaf_))) return std::nullopt;
  return context;
}

// Returns an extended copy and leaves this path as it was.
std::expected<InstancePath, ModelError> InstancePath::Append(const DrawingElement& container) const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  // An expired model, a path that already has a leaf and a step that no longer resolves all end in
  // the same error.
  const std::optional<uint64_t> context = state == nullptr || leaf_ ? std::nullopt : ResolveStepsContext(*state);
  if (!context) return std::unexpected(PathError("cannot append to an invalid or leaf path", container));
  const detail::EntityRecord* record = FindLiveOf(state, container);
  if (record == nullptr || !detail::IsContainerType(record->type)) {
    return std::unexpected(PathError("path step must be a valid container from the same model", container));
  }
  if (!Entities(state_, *context).Contains(container)) {
    return std::unexpected(PathError("container does not belong to the current drawing context", container));
  }
  InstancePath path = *this;
  // The type comes from the live record, not from the caller's handle.
  path.steps_.emplace_back(state_, container.GetId(), record->type);
  return path;
}

// Unlike Append, this does not test the type, so a container can be a leaf too. Its contents are
// then not opened and its transformation is not part of GetTransformation.
std::expected<InstancePath, ModelError> InstancePath::AttachLeaf(const DrawingElement& element) const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  const std::optional<uint64_t> context = state == nullptr || leaf_ ? std::nullopt : ResolveStepsContext(*state);
  if (!context) return std::unexpected(PathError("cannot attach a leaf to an invalid or complete path", element));
  const detail::EntityRecord* record = FindLiveOf(state, element);
  if (record == nullptr) {
    return std::unexpected(PathError("path leaf must be valid and belong to the same model", element));
  }
  if (!Entities(state_, *context).Contains(element)) {
    return std::unexpected(PathError("path leaf does not belong to the current drawing context", element));
  }
  InstancePath path = *this;
  path.leaf_.emplace(state_, element.GetId(), record->type);
  return path;
}

bool InstancePath::IsValid() const {
  return ResolveContext().has_value();
}

bool InstancePath::IsRoot() const {
  return steps_.empty() && !leaf_ && IsValid();
}

// Drops the leaf first, then the last step. A path with two steps and a leaf goes to two steps,
// then one, then the root, which has no parent.
std::optional<InstancePath> InstancePath::GetParent() const {
  if (!IsValid() || (steps_.empty() && !leaf_)) return std::nullopt;
  InstancePath parent = *this;
  if (parent.leaf_) {
    parent.leaf_.reset();
  } else {
    parent.steps_.pop_back();
  }
  return parent;
}

// A path with a leaf gives the same empty-handed result as an invalid one, since a leaf has no
// opened contents.
Entities InstancePath::GetEntities() const {
  const std::optional<uint64_t> context = leaf_ ? std::nullopt : ResolveContext();
  if (!context) return Entities({}, 0);
  return Entities(state_, *context);
}

// Composes the step transformations from the outermost step inwards. An invalid path gives the
// same default transform as the root, so use IsValid to tell them apart.
cgmath::Affine3<double> InstancePath::GetTransformation() const {
  cgmath::Affine3<double> product;
  if (!IsValid()) return product;
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  for (const DrawingElement& step : steps_) {
    product = product.Compose(StepContainer(*state, step.GetId()).transformation);
  }
  return product;
}

// Finds the outermost component instance whose definition faces the camera. The returned count and
// product both include that step: a match at index 1 gives a count of 2.
std::optional<FacingCameraPrefix> InstancePath::GetFacingCameraPrefix() const {
  if (!IsValid()) return std::nullopt;
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  cgmath::Affine3<double> product;
  for (size_t i = 0; i < steps_.size(); ++i) {
    const EntityId step = steps_[i].GetId();
    product = product.Compose(StepContainer(*state, step).transformation);
    if (state->entities[step].type == EntityType::kComponentInstance && StepDefinition(*state, step).facing_camera) {
      return FacingCameraPrefix{i + 1, product};
    }
  }
  return std::nullopt;
}

// Depends only on the model being alive, not on the path still being valid.
std::optional<uint64_t> InstancePath::GetModelRevision() const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  if (state == nullptr) return std::nullopt;
  return state->revision;
}

bool InstancePath::HasActiveOperation() const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  return state != nullptr && state->history.active.has_value();
}

// Compares the stored steps and leaf without resolving them, so two stale paths can be equal.
bool operator==(const InstancePath& a, const InstancePath& b) {
  return detail::SameOwner(a.state_, b.state_) && a.steps_ == b.steps_ && a.leaf_ == b.leaf_;
}

}  // namespace model
