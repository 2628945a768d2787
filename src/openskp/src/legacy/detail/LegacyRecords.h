// The records of the older single-file format's object archive: one generic record for every object whatever its
// class, the slots that number declarations and objects, and what reading one object reference yields.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/detail/RecordLists.h"
#include "records/detail/Attributes.h"
#include "records/detail/RawGeometry.h"

namespace openskp {

struct V;

// Records and class names belong to the archive that read them: the pointers and views below stay valid while it
// lives.
struct ArchiveObject {
  const V* object = nullptr;    // null for null, placeholders and an object whose body is still being read
  std::string_view class_name;  // empty for null; "premodel" or "reserved" for the placeholders
  uint64_t slot = 0;
};

struct SlotEntry {
  bool is_class = false;
  std::string_view class_name;
  uint32_t schema = 0;
  const V* object = nullptr;
};

struct LegacyText {
  RawText text;
  std::optional<uint64_t> attached;  // slot of the entity the text points at
};

struct LegacyDimension {
  RawDefinitionDimension dimension;
  std::optional<uint64_t> start_attached;
  std::optional<uint64_t> end_attached;
};

// Nine reals eye, target, up, then a real, a flag and a real, as a camera object stores them.
struct LegacyCamera {
  std::array<double, 9> points{};
  double field_of_view = 0.0;
  bool perspective = false;
  double height = 0.0;
};

struct Rgba32 {
  uint32_t red = 128;
  uint32_t green = 128;
  uint32_t blue = 128;
  uint32_t alpha = 255;
};

// What only a few classes carry: names and texts, placements, textures and images, cameras and nested lists. Kept
// apart from V, so that the many vertices, edges, edge uses, loops and faces of a file stay small.
struct VDetail {
  std::string name;
  std::string extra_name;
  std::string content;
  std::shared_ptr<LegacyDimension> legacy_dimension;
  std::shared_ptr<LegacyText> legacy_text;
  std::string guid;
  Vec3 direction{};
  std::optional<Vec3> start_point;
  std::optional<Vec3> end_point;
  std::vector<double> transform;
  std::vector<double> front_uv;
  std::vector<double> back_uv;
  uint8_t front_uv_flag = 0;
  uint8_t back_uv_flag = 0;
  std::array<double, 14> arc{};
  uint64_t definition = 0;
  std::map<std::string, ParsedAttribute> dictionary;
  uint64_t image_ref = 0;
  bool has_image_bytes = false;
  uint8_t definition_bit0 = 0;
  uint8_t definition_bit1 = 0;
  bool definition_word_flag = false;
  bool texture_flag = false;
  int32_t texture_flag2 = 0;
  Rgba32 color;
  double transparency = 0.0;
  std::array<double, 2> texture_size{};
  std::string texture_name;
  std::vector<uint8_t> image_bytes;
  std::vector<ArchiveObject> entities;
  std::string definition_text1;
  std::string definition_text2;
  int32_t definition_number = 0;
  std::optional<LegacyCamera> camera;
  bool thumbnail_gap_long = false;
};

// Every class's reader fills the fields its class carries and leaves the rest as they are here.
struct V {
  std::string_view kind;  // one of the readers' fixed names
  Vec3 point{};
  std::optional<std::array<double, 4>> plane;  // normal and distance
  uint64_t start_vertex = 0;
  uint64_t end_vertex = 0;
  std::optional<uint64_t> curve;
  const V* curve_object = nullptr;
  uint64_t edge = 0;
  std::optional<uint64_t> attributes_ref;
  bool reversed = false;
  bool element_flag7 = false;
  bool element_flag3 = true;
  bool element_flag4 = true;
  uint32_t material = 0;
  uint32_t back_material = 0;
  uint32_t layer = 0;
  int32_t element_flag2 = 0;
  int32_t element_flag5 = 0;
  int32_t element_flag6 = 0;
  RecordList loops;      // kept by the archive's lists
  RecordList edge_uses;  // likewise
  uint64_t persistent_id = 0;

  // Made by the first reader that writes a detail.
  VDetail& detail() {
    if (!detail_) detail_ = std::make_unique<VDetail>();
    return *detail_;
  }
  // Empty when no reader wrote one.
  const VDetail& detail() const {
    static const VDetail kNone;
    return detail_ ? *detail_ : kNone;
  }

 private:
  std::unique_ptr<VDetail> detail_;
};

// The page readers' own failure; the scene reading catches it like any other and falls back to the scanner.
class PageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace openskp
