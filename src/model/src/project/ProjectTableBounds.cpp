// Bounds of the tables of a project file, following how the builder lays them out: 4-byte fields first, then
// the booleans, then the table's own vtable offset on a 4-byte boundary; a string is padded so that its length
// prefix lands on one.
#include "project/detail/ProjectTableBounds.h"

#include <bit>
#include <string_view>

#include "project/detail/ProjectFile_generated.h"

namespace model::project {
namespace {

using model::EntityType;
namespace detail = model::detail;

constexpr uint64_t kOffsetBytes = 4;
// Length, text, terminating zero and up to three bytes of padding.
constexpr uint64_t kStringOverhead = 8;
// A key-value table: its vtable offset and two string offsets.
constexpr uint64_t kKeyValueTableBytes = 12;
constexpr uint64_t kKeyValueShapeRoom = 2 * (8 + 2 + 4);
// The builder's notes of the fields of the table being written: eight fields at most, eight bytes each.
constexpr uint64_t kFieldNoteBytes = 8 * 8;

uint64_t RoundUp(uint64_t bytes, uint64_t multiple) {
  return (bytes + multiple - 1) / multiple * multiple;
}

// The vtable offset, the 4-byte fields and the booleans.
uint64_t TableBytes(uint64_t four_byte_fields, uint64_t booleans) {
  return kOffsetBytes + 4 * four_byte_fields + RoundUp(booleans, 4);
}

bool HasEntries(const detail::SharedPluginData& data) {
  return data && !data->empty();
}

// The vector of an element's plugin data, its key-value tables and their strings; their vtables are a run's.
uint64_t KeyValuesBound(const detail::SharedPluginData& data) {
  if (!HasEntries(data)) return 0;
  uint64_t bytes = kOffsetBytes;
  for (const auto& [key, value] : *data) {
    bytes += key.size() + value.size() + 2 * kStringOverhead + kKeyValueTableBytes + kOffsetBytes;
  }
  return bytes;
}

// Shape bits in field order; a field's bit is set when the table stores it.
uint32_t ShapeBit(bool stored, uint32_t bit) {
  return stored ? uint32_t{1} << bit : 0;
}

// A uniform bound for the rarer tables: their strings and vectors plus room for their fixed fields and vtable.
constexpr uint64_t kSmallTableBytes = 256;

uint64_t StringBound(std::string_view text) {
  return text.size() + kStringOverhead;
}

uint64_t PluginDataMapBound(const detail::PluginDataMap& entries) {
  uint64_t bytes = kOffsetBytes + kKeyValueShapeRoom;
  for (const auto& [key, value] : entries) {
    bytes += StringBound(key) + StringBound(value) + kKeyValueTableBytes + kOffsetBytes + kKeyValueShapeRoom;
  }
  return bytes;
}

// Containers and annotations: their strings and plugin data, beside the room every small table gets.
uint64_t ElementStringsBound(const detail::ModelState& state, model::EntityId id) {
  const detail::EntityRecord* record = state.entities.FindLive(id);
  if (record == nullptr) return 0;
  switch (record->type) {
    case EntityType::kComponentInstance:
    case EntityType::kGroup: {
      const auto& container = record->payload.Get<detail::ContainerRecord>();
      return StringBound(container.name) + PluginDataMapBound(container.plugin_data);
    }
    case EntityType::kText: {
      const auto& text = record->payload.Get<detail::TextRecord>();
      return StringBound(text.text) + StringBound(text.style.font);
    }
    case EntityType::kLinearDimension:
      return StringBound(record->payload.Get<detail::DimensionRecord>().text);
    case EntityType::kSectionPlane: {
      const auto& plane = record->payload.Get<detail::SectionPlaneRecord>();
      return StringBound(plane.name) + StringBound(plane.symbol);
    }
    default:
      return 0;
  }
}

// The tables of one kind in a member list and the vector of their offsets with its alignment; a long list's runs
// also add the vtables each can hold.
template <typename Record>
uint64_t ListBound(const detail::ModelState& state, const detail::MemberIds& ids, EntityType type, uint64_t shape_room,
                   TableBound (*bound)(const Record&), RunLayouts& layouts) {
  const uint64_t vector_bytes = kOffsetBytes * (ids.size() + 3);
  if (ids.size() >= parallel::kMinItems) {
    RunLayout layout = LayOutRuns(state, ids, type, shape_room, bound);
    uint64_t bytes = vector_bytes;
    for (const uint64_t window : layout.windows) bytes += window;
    layouts.insert_or_assign(&ids, std::move(layout));
    return bytes;
  }
  RunBound all(shape_room);
  for (const model::EntityId id : ids) {
    const detail::EntityRecord* record = state.entities.FindLive(id);
    if (record != nullptr && record->type == type) all.Add(bound(record->payload.Get<Record>()));
  }
  return all.Bytes() + vector_bytes;
}

uint64_t ContextBound(const detail::ModelState& state, const detail::ContextContents& contents, RunLayouts& layouts) {
  uint64_t bytes = kSmallTableBytes + sizeof(Vec3) * (contents.vertices.size() + 1);
  bytes += ListBound(state, contents.edges, EntityType::kEdge, kEdgeShapeRoom, &EdgeTableBound, layouts);
  bytes += ListBound(state, contents.loops, EntityType::kLoop, kLoopShapeRoom, &LoopTableBound, layouts);
  bytes += ListBound(state, contents.faces, EntityType::kFace, kFaceShapeRoom, &FaceTableBound, layouts);
  // Curves list their edges, each edge in one curve at most.
  if (!contents.curves.empty()) {
    bytes += (kSmallTableBytes + kOffsetBytes) * contents.curves.size() + kOffsetBytes * contents.edges.size();
  }
  for (const auto* list : {&contents.guides, &contents.instances, &contents.groups}) {
    bytes += (kSmallTableBytes + kOffsetBytes) * list->size();
  }
  bytes += (kSmallTableBytes + kOffsetBytes) * contents.annotations.size();
  for (const auto* list : {&contents.instances, &contents.groups, &contents.annotations}) {
    for (model::EntityId id : *list) bytes += ElementStringsBound(state, id);
  }
  return bytes;
}

uint64_t MaterialBound(const detail::MaterialRecord& material) {
  uint64_t bytes = kSmallTableBytes + StringBound(material.name) + PluginDataMapBound(material.plugin_data);
  if (material.texture) bytes += material.texture->image.size() + kStringOverhead;
  for (const auto& map : material.maps) {
    if (map) bytes += map->image.size() + kStringOverhead;
  }
  return bytes;
}

uint64_t SceneBound(const model::Scene& scene) {
  uint64_t bytes = 2 * kSmallTableBytes + StringBound(scene.name);
  if (scene.hidden_layers) bytes += kOffsetBytes * (scene.hidden_layers->size() + 1);
  if (scene.sections) bytes += kSmallTableBytes + kOffsetBytes * (scene.sections->active_planes.size() + 1);
  return bytes;
}

}  // namespace

TableBound EdgeTableBound(const detail::EdgeRecord& edge) {
  const detail::EdgeAttributes& attributes = *edge.attributes;
  const bool plugin_data = HasEntries(attributes.plugin_data);
  const uint64_t four_byte_fields =
      2 + (attributes.material ? 1 : 0) + (plugin_data ? 1 : 0) + (attributes.layer ? 1 : 0);
  const uint64_t booleans = (edge.soft ? 1 : 0) + (edge.smooth ? 1 : 0) + (edge.hidden ? 1 : 0);
  return {TableBytes(four_byte_fields, booleans) + KeyValuesBound(attributes.plugin_data),
          ShapeBit(attributes.material.has_value(), 0) | ShapeBit(edge.soft, 1) | ShapeBit(edge.smooth, 2) |
              ShapeBit(edge.hidden, 3) | ShapeBit(plugin_data, 4) | ShapeBit(attributes.layer.has_value(), 5),
          plugin_data};
}

TableBound LoopTableBound(const detail::LoopRecord& loop) {
  return {TableBytes(1, 0) + kOffsetBytes + sizeof(EdgeUse) * loop.edge_uses.size(), 0, false};
}

TableBound FaceTableBound(const detail::FaceRecord& face) {
  const detail::FaceAttributes& attributes = *face.attributes;
  const bool plugin_data = HasEntries(attributes.plugin_data);
  const bool uv_transform = static_cast<bool>(attributes.uv_transform);
  const uint64_t four_byte_fields =
      1 + (attributes.material ? 1 : 0) + (uv_transform ? 1 : 0) + (plugin_data ? 1 : 0) + (attributes.layer ? 1 : 0);
  uint64_t bytes = TableBytes(four_byte_fields, face.hidden ? 1 : 0) + kOffsetBytes * (face.loops.size() + 1) +
                   KeyValuesBound(attributes.plugin_data);
  // Its length, its numbers, and padding that puts the numbers on an 8-byte boundary.
  if (uv_transform) bytes += kOffsetBytes + sizeof(model::UvTransform) + 7;
  return {bytes,
          ShapeBit(attributes.material.has_value(), 0) | ShapeBit(face.hidden, 1) | ShapeBit(uv_transform, 2) |
              ShapeBit(plugin_data, 3) | ShapeBit(attributes.layer.has_value(), 4),
          plugin_data};
}

uint64_t RunBound::Room() const {
  return static_cast<uint64_t>(std::popcount(shapes_)) * shape_room_ + (key_values_ ? kKeyValueShapeRoom : 0) +
         kFieldNoteBytes;
}

uint64_t EstimatedProjectBytes(const detail::ModelState& state, RunLayouts& layouts) {
  // The project table, its camera, scene transition and sun, and the file's size prefix and root offset.
  uint64_t bytes = 4 * kSmallTableBytes + StringBound(state.sun.location) + StringBound(state.sun.time_zone) +
                   PluginDataMapBound(state.document_data);
  for (const detail::ContextContents& contents : state.contexts) {
    if (contents.live) bytes += kSmallTableBytes + ContextBound(state, contents, layouts);
  }
  for (model::EntityId id : state.materials) {
    const detail::EntityRecord* record = state.entities.FindLive(id);
    if (record != nullptr && record->type == EntityType::kMaterial) {
      bytes += kOffsetBytes + MaterialBound(record->payload.Get<detail::MaterialRecord>());
    }
  }
  for (model::EntityId id : state.layers) {
    const detail::EntityRecord* record = state.entities.FindLive(id);
    if (record != nullptr && record->type == EntityType::kLayer) {
      bytes += kOffsetBytes + kSmallTableBytes + StringBound(record->payload.Get<detail::LayerRecord>().name);
    }
  }
  for (model::EntityId id : state.definitions) {
    const detail::EntityRecord* record = state.entities.FindLive(id);
    if (record != nullptr && record->type == EntityType::kComponentDefinition) {
      const auto& definition = record->payload.Get<detail::ComponentDefinitionRecord>();
      bytes +=
          kOffsetBytes + kSmallTableBytes + StringBound(definition.name) + PluginDataMapBound(definition.plugin_data);
    }
  }
  for (const model::Scene& scene : state.scenes) bytes += kOffsetBytes + SceneBound(scene);
  return bytes;
}

}  // namespace model::project
