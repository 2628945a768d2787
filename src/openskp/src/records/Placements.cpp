// Where vertices and instances sit.
#include "records/detail/Placements.h"

#include <cstdint>
#include <ranges>
#include <set>

#include "records/detail/ByteReads.h"
#include "records/detail/EntityIds.h"

namespace openskp {
namespace {

constexpr uint32_t kMaxPlacementDepth = 64;

std::string IdKey(const TlvNode& header) {
  return bytes_to_hex(entity_id_bytes(header.payload));
}

void WalkInstances(const TlvNode& node, const TransformList& parent, InstanceTransforms& transforms) {
  const TransformList* own = &parent;
  TransformList composed;
  if (node.tag == "6419") {
    if (const TlvNode* transform = find_descendant(node, "6619"); transform && transform->payload.size() == 104) {
      TransformList local;
      for (uint64_t i = 0; i < 13; ++i) local.push_back(read_f64(transform->payload, i * 8));
      composed = compose_transforms(parent, local);
      own = &composed;
    }
    if (const TlvNode* element = find_descendant(node, "D007")) {
      if (const TlvNode* header = find_descendant(*element, "DC05")) transforms[IdKey(*header)] = *own;
    }
  }
  for (const TlvNode& child : node.children) WalkInstances(child, *own, transforms);
}

// The walk in mirror order: instances last to first, each one's definition before the instance itself, so the
// first write of a key is the one that a walk in file order would write last. A definition walked at some depth has
// written every key it can reach within the levels left; it is walked again only from a smaller depth.
class WorldComposer {
 public:
  WorldComposer(const RawDefinitions& definitions, InstanceTransforms& transforms)
      : definitions_(definitions), transforms_(transforms) {}

  void Start(const RawDefinition& definition) {
    // A definition of the map walked for itself is on the path from the start.
    if (const auto found = definitions_.find(definition.id);
        found != definitions_.end() && &found->second == &definition) {
      on_path_.insert(definition.id);
    }
    Walk(definition, {}, 0);
  }

 private:
  void Walk(const RawDefinition& definition, const TransformList& parent, uint32_t depth) {
    for (const RawInstance& instance : definition.contents.instances | std::views::reverse) {
      const TransformList world = instance.transform.empty() ? parent : compose_transforms(parent, instance.transform);
      if (instance.definition_id && depth < kMaxPlacementDepth) Enter(*instance.definition_id, world, depth + 1);
      if (!instance.id.empty() && written_.insert(instance.id).second) transforms_[instance.id] = world;
    }
  }

  void Enter(int64_t id, const TransformList& world, uint32_t depth) {
    const auto found = definitions_.find(id);
    if (found == definitions_.end() || on_path_.contains(id)) return;
    const auto [walked, first] = shallowest_.try_emplace(id, depth);
    if (!first && walked->second <= depth) return;
    walked->second = depth;
    on_path_.insert(id);
    Walk(found->second, world, depth);
    on_path_.erase(id);
  }

  const RawDefinitions& definitions_;
  InstanceTransforms& transforms_;
  std::set<std::string> written_;
  std::set<int64_t> on_path_;
  std::map<int64_t, uint32_t> shallowest_;
};

}  // namespace

void scan_vertex_positions(const TlvNode& root, VertexPositions& positions) {
  if (root.tag == "C409") {
    const TlvNode* header = find_descendant(root, "DC05");
    const TlvNode* position = find_descendant(root, "C509");
    if (header && position && position->payload.size() == 24) {
      positions[IdKey(*header)] = {read_f64(position->payload, 0), read_f64(position->payload, 8),
                                   read_f64(position->payload, 16)};
    }
  }
  for (const TlvNode& child : root.children) scan_vertex_positions(child, positions);
}

void scan_instance_transforms(const TlvNode& root, InstanceTransforms& transforms) {
  WalkInstances(root, {}, transforms);
}

void compose_instance_world(const RawDefinition& definition, const RawDefinitions& definitions,
                            InstanceTransforms& transforms) {
  WorldComposer(definitions, transforms).Start(definition);
}

}  // namespace openskp
