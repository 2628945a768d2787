// The raw, id-keyed contents of one drawing context (the model's root or a component definition) as the model data
// stores them. References between records are entity ids, resolved later. Lengths are inches, unconverted.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/detail/Attributes.h"

namespace openskp {

using Vec3 = std::array<double, 3>;

struct RawEdge {
  int64_t start_vertex_id = 0;
  bool has_start = false;
  int64_t end_vertex_id = 0;
  bool has_end = false;
  friend bool operator==(const RawEdge&, const RawEdge&) = default;
};

// Values 1 to 6, 8 to 13, 15 and 16 of the curve's 16 stored doubles.
using RawArcCurve = std::array<double, 14>;

struct RawEdgeUse {
  int64_t edge_id = 0;
  int64_t direction = 1;  // +1 along the edge, -1 reversed
  friend bool operator==(const RawEdgeUse&, const RawEdgeUse&) = default;
};

struct RawFace {
  std::vector<std::vector<RawEdgeUse>> loops;
  Vec3 normal{0.0, 0.0, 1.0};
  std::optional<int64_t> front_material_id;
  std::optional<int64_t> back_material_id;
  std::optional<std::array<double, 9>> front_texture_matrix;
  std::optional<std::array<double, 9>> back_texture_matrix;
  bool hidden = false;
  std::string layer;  // layer id in decimal digits, until the assembly resolves it to a name
  bool flag_bit5 = false;
  bool flag_bit1 = true;
  bool flag_bit2 = true;
  AttributeDictionaries attributes;
  friend bool operator==(const RawFace&, const RawFace&) = default;
};

struct RawInstance {
  std::string id;  // hexadecimal text of the instance's entity-id bytes
  uint64_t record_offset = 0;
  std::optional<int64_t> entity_id;
  std::string definition_guid;
  std::string name;
  std::optional<int64_t> definition_id;
  std::optional<int64_t> material_id;
  std::vector<double> transform;  // 13 values or none
  std::string layer;
  std::map<std::string, std::string> dynamic_attributes;
  AttributeDictionaries attributes;
  bool hidden = false;
  bool flag_bit5 = false;
  bool flag_bit1 = true;
  bool flag_bit2 = true;
  friend bool operator==(const RawInstance&, const RawInstance&) = default;
};

struct RawSectionPlane {
  Vec3 normal{};
  double distance = 0.0;  // the plane is normal . p + distance = 0
  std::string name;
  std::string symbol;
  bool hidden = false;
  int64_t entity_id = 0;
  std::string layer;
  bool active = false;
  friend bool operator==(const RawSectionPlane&, const RawSectionPlane&) = default;
};

struct RawText {
  std::string label;
  bool hidden = false;
  std::string layer;
  std::optional<Vec3> anchor_point;
  std::optional<Vec3> text_point;
  std::optional<std::array<double, 2>> screen_position;
  uint32_t kind = 2;
  uint32_t style = 3;
  bool show_leader = true;
  int64_t entity_id = 0;
  friend bool operator==(const RawText&, const RawText&) = default;
};

// An entry of the file-wide dimension scan.
struct ScannedDimension {
  Vec3 start{};
  Vec3 end{};
  double offset = 0.0;
  std::optional<Vec3> vector_a;
  std::optional<Vec3> vector_b;
  std::optional<Vec3> offset_vector;
  std::string layer;
  bool hidden = false;
  std::string text;
  int64_t entity_id = 0;
  friend bool operator==(const ScannedDimension&, const ScannedDimension&) = default;
};

// A dimension as a drawing context holds it.
struct RawDefinitionDimension {
  std::string text;
  bool hidden = false;
  std::optional<Vec3> start;
  std::optional<Vec3> end;
  double offset = 0.0;
  std::optional<Vec3> vector_a;
  std::optional<Vec3> vector_b;
  std::optional<Vec3> offset_vector;
  std::string layer;
  int64_t entity_id = 0;
  friend bool operator==(const RawDefinitionDimension&, const RawDefinitionDimension&) = default;
};

struct RawGuideLine {
  Vec3 origin{};
  Vec3 direction{1.0, 0.0, 0.0};
  std::optional<Vec3> start;
  std::optional<Vec3> end;
  std::string layer;
  bool hidden = false;
  int64_t entity_id = 0;
  friend bool operator==(const RawGuideLine&, const RawGuideLine&) = default;
};

struct RawGuidePoint {
  Vec3 position{};
  std::string layer;
  bool hidden = false;
  int64_t entity_id = 0;
  friend bool operator==(const RawGuidePoint&, const RawGuidePoint&) = default;
};

// What a drawing context holds beside its geometry and instances, the same as read and as assembled.
// Records of a drawing context that the reader found damaged and left out, by kind.
struct LostRecords {
  uint64_t placements = 0;
  uint64_t faces = 0;
  uint64_t edges = 0;
  uint64_t vertices = 0;
  uint64_t scene_lists = 0;  // scene lists whose tag is damaged
  uint64_t others = 0;       // records of another kind, or of none the reader could tell
  bool Any() const { return placements + faces + edges + vertices + scene_lists + others > 0; }
  LostRecords& operator+=(const LostRecords& more) {
    placements += more.placements;
    faces += more.faces;
    edges += more.edges;
    vertices += more.vertices;
    scene_lists += more.scene_lists;
    others += more.others;
    return *this;
  }
  friend bool operator==(const LostRecords&, const LostRecords&) = default;
};

struct RawMarkings {
  LostRecords lost;
  std::vector<RawSectionPlane> section_planes;
  std::vector<RawText> texts;
  std::vector<RawDefinitionDimension> dimensions;
  std::vector<RawGuideLine> guide_lines;
  std::vector<RawGuidePoint> guide_points;
  friend bool operator==(const RawMarkings&, const RawMarkings&) = default;
};

// The flags of an edge that files none: neither hidden, soft nor smooth.
inline constexpr int32_t kUnflaggedEdgeFlags = 0x06;

struct GeometryBuilder : RawMarkings {
  std::map<int64_t, Vec3> vertices;
  std::map<int64_t, RawEdge> edges;
  std::map<int64_t, int32_t> edge_flags;  // 0 to 255; an edge missing here has kUnflaggedEdgeFlags
  std::map<int64_t, int64_t> edge_curves;
  std::map<int64_t, RawArcCurve> arc_curves;
  std::map<int64_t, RawFace> faces;
  std::vector<RawInstance> instances;
  std::map<int64_t, int64_t> entity_ids;
  std::map<int64_t, AttributeDictionaries> edge_attributes;
  friend bool operator==(const GeometryBuilder&, const GeometryBuilder&) = default;
};

}  // namespace openskp
