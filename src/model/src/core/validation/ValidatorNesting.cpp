// The model validator's measure of the longest chain of definitions placed one inside another.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/validation/detail/ModelValidator.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {

constexpr uint32_t kUnmeasured = 0;
constexpr uint32_t kOnPath = std::numeric_limits<uint32_t>::max();

struct Frame {
  uint64_t context;
  size_t position;   // over the instance list, then the group list
  uint32_t tallest;  // the tallest chain below among the definitions placed so far
};

}  // namespace

std::optional<ModelError> ModelValidator::ValidateNestingDepth() const {
  // A chain of N nested definitions takes N distinct definitions.
  if (state_.definitions.size() <= kMaxComponentNesting) return std::nullopt;
  const ModelError too_deep(ModelError::kInvalidArgument, ProjectNestingMessage());
  const uint64_t context_count = state_.contexts.size();
  // Per context: the longest chain of definitions from its own definition down, once measured.
  std::vector<uint32_t> heights(context_count, kUnmeasured);
  const auto placed_context = [&](EntityId container, EntityType type) -> std::optional<uint64_t> {
    if (Live(container, type) == nullptr) return std::nullopt;
    const EntityId definition = Read<ContainerRecord>(container).definition;
    if (Live(definition, EntityType::kComponentDefinition) == nullptr) return std::nullopt;
    const uint64_t context = Read<ComponentDefinitionRecord>(definition).context;
    if (context == 0 || context >= context_count) return std::nullopt;
    return context;
  };

  std::vector<Frame> path;
  for (const EntityId id : state_.definitions) {
    if (Live(id, EntityType::kComponentDefinition) == nullptr) continue;
    const uint64_t start = Read<ComponentDefinitionRecord>(id).context;
    if (start == 0 || start >= context_count || heights[start] != kUnmeasured) continue;
    heights[start] = kOnPath;
    path.push_back({start, 0, 0});
    while (!path.empty()) {
      Frame& frame = path.back();
      const ContextContents& contents = state_.contexts[frame.context];
      const size_t instances = contents.instances.size();
      if (frame.position == instances + contents.groups.size()) {
        const uint32_t height = frame.tallest + 1;
        if (height > kMaxComponentNesting) return too_deep;
        heights[frame.context] = height;
        path.pop_back();
        if (!path.empty()) path.back().tallest = std::max(path.back().tallest, height);
        continue;
      }
      const size_t i = frame.position++;
      const bool is_instance = i < instances;
      const std::optional<uint64_t> target = is_instance
                                                 ? placed_context(contents.instances[i], EntityType::kComponentInstance)
                                                 : placed_context(contents.groups[i - instances], EntityType::kGroup);
      // Cycles are the cycle walk's to report.
      if (!target || heights[*target] == kOnPath) continue;
      if (heights[*target] != kUnmeasured) {
        frame.tallest = std::max(frame.tallest, heights[*target]);
        continue;
      }
      if (path.size() == kMaxComponentNesting) return too_deep;
      heights[*target] = kOnPath;
      path.push_back({*target, 0, 0});
    }
  }
  return std::nullopt;
}

}  // namespace model::detail
