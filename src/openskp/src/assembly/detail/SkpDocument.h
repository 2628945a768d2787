// The assembled document of one SKP file: every entity a self-contained record with its own stored id, flags and
// dictionaries, layer references resolved to names, materials in a numbered sequence with an index by material id.
// Lengths stay in inches.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/detail/MaterialXml.h"
#include "container/detail/StyleXml.h"
#include "records/detail/AttributeText.h"
#include "records/detail/Attributes.h"
#include "records/detail/RawGeometry.h"
#include "records/detail/Scenes.h"

namespace openskp {

struct SkpVertex {
  int64_t id = 0;
  Vec3 position{};
  int64_t stored_id = 0;
  friend bool operator==(const SkpVertex&, const SkpVertex&) = default;
};

struct SkpEdge {
  int64_t id = 0;
  int64_t start = 0;  // 0 when the file names no vertex
  int64_t end = 0;
  bool soft = false;    // bit 3 of the flag byte
  bool smooth = false;  // bit 4
  bool hidden = false;  // bit 0
  std::optional<int64_t> curve_id;
  int64_t stored_id = 0;
  bool flag_bit5 = false;
  bool flag_bit1 = true;
  bool flag_bit2 = true;
  AttributeDictionaries attributes;
  friend bool operator==(const SkpEdge&, const SkpEdge&) = default;
};

struct SkpArcCurve {
  RawArcCurve values{};
  int64_t stored_id = 0;
  friend bool operator==(const SkpArcCurve&, const SkpArcCurve&) = default;
};

// A face as stored, its layer reference resolved to a name, with the ids the conversion keys it by.
struct SkpFace : RawFace {
  int64_t id = 0;
  int64_t stored_id = 0;
  friend bool operator==(const SkpFace&, const SkpFace&) = default;
};

struct SkpInstance {
  std::string name;
  std::optional<int64_t> definition_id;
  std::string guid;               // of the instance's definition
  std::vector<double> transform;  // 13 or 16 values in a sound file; the conversion checks
  std::string layer;
  TextDictionary dynamic_attributes;
  AttributeDictionaries attributes;
  std::optional<int64_t> material_id;
  std::optional<int64_t> stored_id;
  bool hidden = false;
  bool flag_bit5 = false;
  bool flag_bit1 = true;
  bool flag_bit2 = true;
  friend bool operator==(const SkpInstance&, const SkpInstance&) = default;
};

struct SkpDefinition : RawMarkings {
  int64_t id = 0;
  std::string guid;
  std::string name;
  std::map<int64_t, SkpVertex> vertices;
  std::map<int64_t, SkpEdge> edges;
  std::map<int64_t, SkpFace> faces;
  std::vector<SkpInstance> instances;
  std::map<int64_t, SkpArcCurve> arc_curves;
  bool faces_camera = false;
  bool flag_7006 = false;
  bool kind_is_2 = false;
  bool is_group = false;
  AttributeDictionaries attributes;
  int64_t record_id = 0;
  std::string text_5503;
  std::string text_5504;
  bool has_5507 = false;
  friend bool operator==(const SkpDefinition&, const SkpDefinition&) = default;
};

struct SkpLayer {
  std::string name;
  Rgb8 color;
  bool hidden = false;
  TextDictionaries text_attributes;
  int64_t id = 0;
  std::string folder;
  AttributeDictionaries attributes;
  std::vector<int64_t> ids;  // ascending
};

struct SkpScene {
  std::string name;
  RawCamera camera;
  std::vector<std::string> layer_names;  // the layers the scene hides
  bool selected = false;
};

struct Rgba8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct SkpMaterial {
  std::string name;
  Rgba8 color;
  double opacity = 1.0;
  std::optional<int64_t> id;
  std::optional<RawTexture> texture;
  bool colorized = false;
  int32_t colorize_type = 0;
  int64_t record_id = 0;
};

struct SkpDocument {
  std::string version = "unknown";
  std::optional<std::string> units;
  std::map<int64_t, SkpDefinition> definitions;
  std::vector<SkpLayer> layers;
  std::vector<SkpScene> scenes;
  std::optional<RawCamera> camera;
  uint64_t unreadable_item_count = 0;
  uint64_t lost_definitions = 0;  // damaged definition records left out
  SceneDamage scene_damage;
  std::vector<RawDefinitionDimension> annotations;  // the file-wide dimension scan, kept apart from the root's
  std::deque<SkpMaterial> materials;                // elements never move once appended
  std::vector<RawStyle> styles;
  AttributeDictionaries model_attributes;
  SkpDefinition root{.guid = "ROOT", .name = "ROOT_MODEL"};
  std::unordered_map<int64_t, size_t> material_index;  // material id -> position in materials
};

}  // namespace openskp
