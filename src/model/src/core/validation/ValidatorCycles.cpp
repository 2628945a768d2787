// The model validator's walk for component definitions that contain themselves.
#include <vector>

#include "core/detail/ModelState.h"
#include "core/validation/detail/ModelValidator.h"

namespace model::detail {
namespace {
namespace validator_cycles {

// Per context: 0 unvisited, 1 on the current path, 2 finished. The whole model keeps a table over every context;
// a partial walk only the contexts it reaches.
class Colours {
 public:
  // Starts each context as unvisited. A size of zero leaves the table empty, which makes Get and
  // Set use the map.
  explicit Colours(uint64_t table_size) : table_(table_size, 0) {}
  Colours() = default;

  // Whether the table is empty picks the storage. A context missing from the map reads as 0, so a
  // partial walk needs no setup for the contexts it may reach.
  uint8_t Get(uint64_t context) const {
    if (!table_.empty()) return table_[context];
    const uint8_t* colour = map_.Find(context);
    return colour == nullptr ? 0 : *colour;
  }
  void Set(uint64_t context, uint8_t colour) {
    if (!table_.empty()) {
      table_[context] = colour;
    } else {
      map_[context] = colour;
    }
  }

 private:
  std::vector<uint8_t> table_;
  FlatMap<uint64_t, uint8_t> map_;
};

// A context whose children are still being walked. The position already points past the child
// being descended into, so the walk resumes with the next one.
struct Frame {
  uint64_t context;
  size_t position;  // over the instance list, then the group list
};

}  // namespace validator_cycles
}  // namespace

// Walks depth first from each start and reports a cycle when a container leads to a context still
// on the path. The first error ends the walk, and finished contexts are not entered again from
// later starts.
std::optional<ModelError> ModelValidator::ValidateCycles(std::span<const uint64_t> contexts, bool whole_model) const {
  const uint64_t context_count = state_.contexts.size();
  validator_cycles::Colours colours =
      whole_model ? validator_cycles::Colours(context_count) : validator_cycles::Colours();
  // Whole model: which definition each context belongs to, for naming the definition a cycle reaches.
  std::vector<EntityId> definition_of_context;
  if (whole_model) {
    definition_of_context.assign(context_count, EntityId());
    for (const EntityId id : state_.definitions) {
      const EntityRecord* record = state_.entities.Find(id);
      // A deleted definition may stay listed and is skipped; an id that is missing or of another
      // type is an error.
      if (record != nullptr && record->deleted) continue;
      if (Live(id, EntityType::kComponentDefinition) == nullptr) {
        return ModelError(ModelError::kInvalidEntity, "model contains an invalid component definition", {id.GetValue()},
                          {});
      }
      const uint64_t context = Read<ComponentDefinitionRecord>(id).context;
      if (context == 0 || context >= context_count) {
        return ModelError(ModelError::kInvalidEntity, EntityLabel(id) + " has an invalid definition context",
                          {id.GetValue()}, {context});
      }
      definition_of_context[context] = id;
    }
  }

  // The walk keeps its own stack: a file may nest definitions deeper than the thread's stack could follow.
  std::vector<validator_cycles::Frame> path;
  for (const uint64_t start : contexts) {
    if (start >= context_count) {
      return ModelError(ModelError::kInvalidEntity, "invalid drawing context", {}, {start});
    }
    // A definition context of 0 is refused below, so no cycle can pass through context 0 and the
    // whole-model walk need not start there.
    if ((whole_model && start == 0) || colours.Get(start) != 0) continue;
    colours.Set(start, 1);
    path.push_back({start, 0});
    while (!path.empty()) {
      validator_cycles::Frame& frame = path.back();
      const uint64_t c = frame.context;
      const ContextContents& contents = state_.contexts[c];
      const size_t instances = contents.instances.size();
      // With two instances and one group, positions 0 and 1 read the instances, 2 reads the first
      // group and 3 finishes the context.
      if (frame.position == instances + contents.groups.size()) {
        colours.Set(c, 2);
        path.pop_back();
        continue;
      }
      // The step is taken before any push: push_back may reallocate the path and leave this frame
      // reference dangling, so it must not be used afterwards.
      const size_t i = frame.position++;
      const bool is_instance = i < instances;
      const EntityId id = is_instance ? contents.instances[i] : contents.groups[i - instances];
      const EntityRecord* record = state_.entities.Find(id);
      if (record != nullptr && record->deleted) continue;
      if (Live(id, is_instance ? EntityType::kComponentInstance : EntityType::kGroup) == nullptr) {
        return ModelError(ModelError::kInvalidEntity, "drawing context contains an invalid " + EntityLabel(id),
                          {id.GetValue()}, {c});
      }
      const EntityId definition = Read<ContainerRecord>(id).definition;
      if (Live(definition, EntityType::kComponentDefinition) == nullptr) {
        return ModelError(ModelError::kInvalidEntity, EntityLabel(id) + " references an invalid component definition",
                          {id.GetValue(), definition.GetValue()}, {c});
      }
      const uint64_t target = Read<ComponentDefinitionRecord>(definition).context;
      if (target == 0 || target >= context_count) {
        return ModelError(ModelError::kInvalidEntity, EntityLabel(definition) + " has an invalid definition context",
                          {definition.GetValue()}, {target});
      }
      switch (colours.Get(target)) {
        case 0:
          colours.Set(target, 1);
          path.push_back({target, 0});
          break;
        // If context 1 places the definition of context 2, which places that of context 1, then 1
        // still has colour 1 when reached again. A definition placed directly in itself is caught
        // the same way, as its context is coloured before its contents are read.
        case 1: {
          const EntityId reached = whole_model ? definition_of_context[target] : definition;
          return ModelError(ModelError::kDefinitionCycle, "component definition cycle reaches " + EntityLabel(reached),
                            {reached.GetValue()}, {target});
        }
        // A finished context has no cycle below it, so a definition placed many times is walked
        // once.
        default:
          break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace model::detail
