// The record of one entity: its type, deleted flag and payload, one of fifteen kinds plus an empty placeholder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/detail/CompactVariant.h"
#include "core/detail/InlineIds.h"
#include "core/detail/OptionalId.h"
#include "core/detail/RareFields.h"
#include "core/detail/SharedConst.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Color.h"
#include "model/EntityType.h"
#include "model/Id.h"
#include "model/ImageTexture.h"
#include "model/MaterialMap.h"
#include "model/TextStyle.h"
#include "model/TexturePlacement.h"

namespace model::detail {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// Plugin id to data text; keys compare byte by byte.
using PluginDataMap = std::map<std::string, std::string, std::less<>>;
// Edges and faces share their plugin data immutably: copying a record copies a pointer, an edit swaps the map.
using SharedPluginData = SharedConst<PluginDataMap>;

// Positions, vectors and lengths are in metres in the coordinates of the entity's own drawing context.

struct VertexRecord {
  Point3 position;
  friend bool operator==(const VertexRecord&, const VertexRecord&) = default;
};

struct GuideRecord {
  Point3 position;    // the guide point, or a point on the guide line
  Vector3 direction;  // zero for a guide point
  bool hidden = false;
  OptionalId layer;
  friend bool operator==(const GuideRecord&, const GuideRecord&) = default;
};

struct TextRecord {
  std::string text;  // never empty
  Point3 point;      // the pinned point; the origin for screen text
  Vector3 leader;    // from the pinned point to the label
  // Present exactly for screen text: fractions of the view's width and height from its top-left corner.
  std::optional<cgmath::Point2<double>> screen_position;
  bool hidden = false;
  OptionalId layer;
  TextStyle style;
  friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

// A linear dimension.
struct DimensionRecord {
  Point3 start;
  Point3 end;
  Vector3 offset;    // from the measured points to the dimension line
  std::string text;  // empty shows the length; each "<>" stands for it
  bool hidden = false;
  OptionalId layer;
  friend bool operator==(const DimensionRecord&, const DimensionRecord&) = default;
};

struct SectionPlaneRecord {
  Point3 point;
  Vector3 normal;  // unit, toward the kept side
  std::string name;
  std::string symbol;
  bool active = false;  // at most one per context
  bool hidden = false;
  OptionalId layer;
  friend bool operator==(const SectionPlaneRecord&, const SectionPlaneRecord&) = default;
};

// What an edge may carry beyond its geometry and flags; most edges carry none of it.
struct EdgeAttributes {
  OptionalId material;
  OptionalId layer;
  SharedPluginData plugin_data;
  friend bool operator==(const EdgeAttributes&, const EdgeAttributes&) = default;
};

struct EdgeRecord {
  EntityId start;
  EntityId end;
  RareFields<EdgeAttributes> attributes;
  OptionalId curve;
  bool soft = false;
  bool smooth = false;
  bool hidden = false;
  friend bool operator==(const EdgeRecord&, const EdgeRecord&) = default;
};

struct CurveRecord {
  std::vector<EntityId> edges;  // in order along the curve
  friend bool operator==(const CurveRecord&, const CurveRecord&) = default;
};

struct ArcCurveRecord {
  std::vector<EntityId> edges;
  Point3 center;
  double radius = 0.0;
  Vector3 normal;  // unit normal of the arc's plane
  Vector3 x_axis;  // angles are measured from here about the normal
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool is_circle = false;
  friend bool operator==(const ArcCurveRecord&, const ArcCurveRecord&) = default;
};

struct EdgeUseRecord {
  EntityId edge;
  bool reversed = false;  // the loop runs from the edge's end to its start
  EntityId loop;          // none until the loop exists
  EntityId face;          // none until the face exists
  friend bool operator==(const EdgeUseRecord&, const EdgeUseRecord&) = default;
};

struct LoopRecord {
  // In order around the loop; triangles need no allocation.
  InlineIds<3> edge_uses;
  EntityId face;  // none until the face exists
  friend bool operator==(const LoopRecord&, const LoopRecord&) = default;
};

// What a face may carry beyond its loops; most faces of a large mesh carry none of it.
struct FaceAttributes {
  OptionalId material;
  OptionalId layer;
  SharedPluginData plugin_data;
  // In inches, the only quantity kept so; absent: the default projection.
  std::optional<UvTransform> uv_transform;
  friend bool operator==(const FaceAttributes&, const FaceAttributes&) = default;
};

// Faces come by the million, so a face is held inline in its record: its one outer loop needs no allocation (holes
// do), and what few faces carry is held behind one pointer.
struct FaceRecord {
  InlineIds<1> loops;  // outer loop first, then the holes
  RareFields<FaceAttributes> attributes;
  bool hidden = false;
  friend bool operator==(const FaceRecord&, const FaceRecord&) = default;
};

struct ComponentDefinitionRecord {
  std::string name;
  uint64_t context = 0;  // index of the definition's own drawing context
  bool facing_camera = false;
  PluginDataMap plugin_data;
  friend bool operator==(const ComponentDefinitionRecord&, const ComponentDefinitionRecord&) = default;
};

// Component instances and groups; the record's type tells them apart.
struct ContainerRecord {
  std::string name;
  EntityId definition;
  cgmath::Affine3<double> transformation;  // definition-local to parent-context coordinates
  OptionalId material;                     // shown by faces without their own
  bool hidden = false;
  PluginDataMap plugin_data;
  OptionalId layer;
  friend bool operator==(const ContainerRecord&, const ContainerRecord&) = default;
};

struct MaterialRecord {
  std::string name;
  Color color;
  std::shared_ptr<const ImageTexture> texture;
  PluginDataMap plugin_data;
  double metallic = 0.0;
  double roughness = 0.7;
  std::array<std::shared_ptr<const MaterialMap>, kMaterialMapKindCount> maps;  // by MaterialMapKind
  friend bool operator==(const MaterialRecord&, const MaterialRecord&) = default;
};

struct LayerRecord {
  std::string name;
  Color color;
  bool visible = true;
  friend bool operator==(const LayerRecord&, const LayerRecord&) = default;
};

// The placeholder that bulk creation puts into a record before its caller fills it; also what a released
// deleted record keeps.
struct EmptyPayload {
  friend bool operator==(const EmptyPayload&, const EmptyPayload&) = default;
};

// Kinds no larger than an edge are held inline: vertices, edges, edge uses, loops, faces and curves, which models
// hold in bulk. The larger kinds are allocated, so a record costs what an edge needs.
inline constexpr size_t kInlinePayloadBytes = sizeof(EdgeRecord);

// The alternative index is the payload kind; the order is fixed.
using EntityPayload =
    CompactVariant<kInlinePayloadBytes, VertexRecord, GuideRecord, TextRecord, DimensionRecord, SectionPlaneRecord,
                   EdgeRecord, CurveRecord, ArcCurveRecord, EdgeUseRecord, LoopRecord, FaceRecord,
                   ComponentDefinitionRecord, ContainerRecord, MaterialRecord, LayerRecord, EmptyPayload>;

static_assert(EntityPayload::kStoredInline<VertexRecord> && EntityPayload::kStoredInline<EdgeUseRecord> &&
              EntityPayload::kStoredInline<LoopRecord> && EntityPayload::kStoredInline<FaceRecord> &&
              EntityPayload::kStoredInline<CurveRecord>);

inline constexpr size_t kEmptyPayloadKind = 15;

// The payload kind each entity type's records hold, indexed by type.
inline constexpr std::array<size_t, kEntityTypeCount> kPayloadKindOfType{0,  5,  6,  7, 9, 8, 10, 11,
                                                                         12, 12, 13, 1, 2, 3, 14, 4};

constexpr size_t PayloadKindOfType(EntityType type) {
  return kPayloadKindOfType[static_cast<uint32_t>(type)];
}

struct EntityRecord {
  EntityRecord() = default;
  EntityRecord(EntityType type, bool deleted, EntityPayload payload)
      : payload(std::move(payload)), deleted(deleted), type(type) {}

  // The payload comes first so that the flag and the type fill the tail padding after its kind byte.
  [[no_unique_address]] EntityPayload payload = EmptyPayload{};
  bool deleted = false;                   // the record stays in the store after erasure
  EntityType type = EntityType::kVertex;  // never changes after creation

  // Whether the payload holds the kind the record's type calls for.
  bool HoldsKindOfType() const { return payload.index() == PayloadKindOfType(type); }

  friend bool operator==(const EntityRecord&, const EntityRecord&) = default;
};

// The flag and the type add nothing to the payload's size; a million-face model holds seven million records.
static_assert(sizeof(EntityRecord) == sizeof(EntityPayload) && sizeof(EntityRecord) <= 48);

}  // namespace model::detail
