// Vertex positions and instance placements come from users' model data, and definitions may place each other in any
// shape, themselves included: the lookups are filled from any record tree, and composing the placements down the
// definitions ends quickly whatever the shape.
#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "openskp/ParseError.h"
#include "records/detail/Contents.h"
#include "records/detail/Placements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    const openskp::TlvNode root{.tag = "F601", .children = openskp::parse_tlv_tree(bytes, 0, size, 0)};
    openskp::VertexPositions positions;
    openskp::InstanceTransforms transforms;
    openskp::scan_vertex_positions(root, positions);
    openskp::scan_instance_transforms(root, transforms);
    openskp::RawDefinitions definitions;
    uint64_t lost = 0;
    openskp::scan_definitions(root.children, definitions, lost);
    openskp::RawDefinition model;
    openskp::scan_contents(root.children, model.contents);
    openskp::compose_instance_world(model, definitions, transforms);
    for (const auto& [id, definition] : definitions) {
      openskp::InstanceTransforms own;
      openskp::compose_instance_world(definition, definitions, own);
    }
    for (const auto& [key, transform] : transforms) {
      if (!transform.empty() && transform.size() != 13) __builtin_trap();
      if (!transform.empty())
        (void)openskp::transform_normal(transform, openskp::apply_transform(transform, {1, 2, 3}));
    }
  } catch (const openskp::SkpParseError&) {
  } catch (const std::overflow_error&) {
  }
  return 0;
}
