// The nesting depth of the document's definitions, walked with a stack of its own, and the copies their placements
// make.
#include "conversion/detail/DefinitionNesting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "conversion/detail/ConvertSkpModel.h"
#include "model/ExpandedElements.h"
#include "model/ValueChecks.h"

namespace openskp {

const SkpDefinition* FindPlacedDefinition(const SkpDocument& document,
                                          const std::unordered_map<std::string, const SkpDefinition*>& by_guid,
                                          const SkpInstance& instance) {
  if (instance.definition_id) {
    if (const auto found = document.definitions.find(*instance.definition_id); found != document.definitions.end()) {
      return &found->second;
    }
  }
  const auto found = by_guid.find(instance.guid);
  return found == by_guid.end() ? nullptr : found->second;
}

std::optional<ImportError> CheckSkpNesting(const SkpDocument& document,
                                           const std::unordered_map<std::string, const SkpDefinition*>& by_guid) {
  const auto too_deep = [] { return MakeImportError(5, model::ComponentNestingMessage()); };
  // Per definition: 0 unvisited, kOnPath while its instances are walked, else its depth.
  constexpr uint64_t kOnPath = ~uint64_t{0};
  std::unordered_map<const SkpDefinition*, uint64_t> depths;
  depths.reserve(document.definitions.size());
  struct Frame {
    const SkpDefinition* definition;
    size_t next = 0;
    uint64_t depth = 1;
  };
  std::vector<Frame> stack;
  for (const auto& [id, start] : document.definitions) {
    if (depths[&start] != 0) continue;
    depths[&start] = kOnPath;
    stack.push_back({&start});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.definition->instances.size()) {
        const uint64_t depth = depths[frame.definition] = frame.depth;
        stack.pop_back();
        if (stack.empty()) break;
        stack.back().depth = std::max(stack.back().depth, depth + 1);
        if (stack.back().depth > model::kMaxComponentNesting) return too_deep();
        continue;
      }
      const SkpDefinition* child = FindPlacedDefinition(document, by_guid, frame.definition->instances[frame.next++]);
      if (child == nullptr) continue;
      uint64_t& child_depth = depths[child];
      if (child_depth == kOnPath) return MakeImportError(5, fmt::format("component '{}' contains itself", child->name));
      if (child_depth == 0) {
        if (stack.size() == model::kMaxComponentNesting) return too_deep();
        child_depth = kOnPath;
        stack.push_back({child});
        continue;
      }
      frame.depth = std::max(frame.depth, child_depth + 1);
      if (frame.depth > model::kMaxComponentNesting) return too_deep();
    }
  }
  return std::nullopt;
}

std::optional<ImportError> CheckSkpExpansion(const SkpDocument& document,
                                             const std::unordered_map<std::string, const SkpDefinition*>& by_guid) {
  // Index 0 is the root, the definitions follow in the document's order.
  std::unordered_map<const SkpDefinition*, uint32_t> index;
  index.reserve(document.definitions.size() + 1);
  std::vector<const SkpDefinition*> definitions{&document.root};
  index.emplace(&document.root, 0);
  for (const auto& [id, definition] : document.definitions) {
    index.emplace(&definition, static_cast<uint32_t>(definitions.size()));
    definitions.push_back(&definition);
  }
  model::PlacementGraph graph;
  graph.own.assign(definitions.size(), 0);
  graph.placed.resize(definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i) {
    for (const SkpInstance& instance : definitions[i]->instances) {
      // An instance of nothing known is still one copy.
      const SkpDefinition* placed = FindPlacedDefinition(document, by_guid, instance);
      if (placed == nullptr) {
        ++graph.own[i];
      } else {
        graph.placed[i].push_back(index.at(placed));
      }
    }
  }
  // Counted on to the cap, so that the refusal says how many copies the file makes; a definition that places itself
  // is refused by the nesting check.
  const std::optional<uint64_t> copies = model::CountPlacedCopies(graph, 0, model::kCountedCopiesCap);
  if (!copies || *copies <= model::kMaxPlacedCopies) return std::nullopt;
  return MakeImportError(1, model::PlacedCopiesMessage(*copies));
}

}  // namespace openskp
