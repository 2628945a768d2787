// Anchor points of annotations.
#include "records/detail/Anchors.h"

#include <ranges>

#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Resolves an annotation's anchor to a point. The anchor is a property list within a property
// list, whose kind selects either a literal point or a reference to a vertex. A referenced vertex
// is found by the hex form of its id and moved by a placement that its instance path names. A
// missing link before the vertex yields no point, while a missing placement yields the vertex
// unmoved.
constexpr uint16_t kAnchor = 21000, kAnchorKind = 21001, kLiteralPoint = 21002, kVertexReference = 21003,
                   kReferenceList = 21500, kVertexId = 21501, kInstancePath = 21502;

std::optional<Vec3> ReferencedPoint(const PropertyList& anchor, const VertexPositions& vertices,
                                    const InstanceTransforms& transforms) {
  const auto reference = find_property(anchor, kVertexReference);
  if (!reference) return std::nullopt;
  const auto list = find_property(parse_property_list(*reference), kReferenceList);
  if (!list) return std::nullopt;
  const PropertyList properties = parse_property_list(*list);
  const auto vertex_id = find_property(properties, kVertexId);
  if (!vertex_id) return std::nullopt;
  const auto vertex = vertices.find(bytes_to_hex(*vertex_id));
  if (vertex == vertices.end()) return std::nullopt;
  const auto path = find_property(properties, kInstancePath);
  if (!path || path->empty()) return vertex->second;
  std::vector<std::string> keys = instance_path_keys(*path);
  // A path that doesn't start with a usable length byte is taken whole as one key.
  if (keys.empty()) keys.push_back(bytes_to_hex(*path));
  // The last key with a non-empty transform wins. Just that one is applied, with no product along
  // the path, so the map must hold placements already composed.
  for (const std::string& key : keys | std::views::reverse) {
    if (const auto placed = transforms.find(key); placed != transforms.end() && !placed->second.empty()) {
      return apply_transform(placed->second, vertex->second);
    }
  }
  return vertex->second;
}

}  // namespace

std::vector<std::string> instance_path_keys(ByteSpan path) {
  std::vector<std::string> keys;
  for (size_t at = 0; at < path.size();) {
    const size_t length = path[at];
    // A zero length or one past the end stops the split and keeps the keys so far: 02 AA BB 05 CC
    // gives the key for AA BB, then 5 exceeds the 1 byte left.
    if (length == 0 || length > path.size() - at - 1) break;
    keys.push_back(bytes_to_hex(path.subspan(at + 1, length)));
    at += 1 + length;
  }
  return keys;
}

std::optional<Vec3> resolve_anchor_point(const std::optional<std::vector<uint8_t>>& anchor,
                                         const VertexPositions& vertices, const InstanceTransforms& transforms) {
  if (!anchor) return std::nullopt;
  const auto anchor_value = find_property(parse_property_list(*anchor), kAnchor);
  if (!anchor_value) return std::nullopt;
  const PropertyList properties = parse_property_list(*anchor_value);
  // A kind that is absent or not four bytes long counts as a reference.
  if (const auto kind = find_property(properties, kAnchorKind); kind && kind->size() == 4 && read_u32(*kind, 0) == 1) {
    return property_vec3(find_property(properties, kLiteralPoint));
  }
  return ReferencedPoint(properties, vertices, transforms);
}

}  // namespace openskp
