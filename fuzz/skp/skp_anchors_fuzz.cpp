// Annotation anchors come from users' model data: any anchor bytes resolve to a point or to none, looked up in the
// vertex and instance tables that the same bytes give.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "openskp/ParseError.h"
#include "records/detail/Anchors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const auto& key : openskp::instance_path_keys(bytes)) {
    if (key.empty() || key.size() > 2 * 255 || key.size() % 2 != 0) __builtin_trap();
  }
  openskp::VertexPositions vertices;
  openskp::InstanceTransforms transforms;
  try {
    const openskp::TlvNode root{.tag = "F601", .children = openskp::parse_tlv_tree(bytes, 0, size, 0)};
    openskp::scan_vertex_positions(root, vertices);
    openskp::scan_instance_transforms(root, transforms);
  } catch (const openskp::SkpParseError&) {
  }
  // Keys the anchor can name without a tree around it.
  vertices.emplace("01", openskp::Vec3{1, 2, 3});
  transforms.emplace("02", openskp::TransformList{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 2});
  (void)openskp::resolve_anchor_point(std::vector<uint8_t>(bytes.begin(), bytes.end()), vertices, transforms);
  return 0;
}
