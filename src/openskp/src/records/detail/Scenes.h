// The model's view and its scenes, decoded from the property lists of the model data. Lengths stay in inches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/TlvTree.h"

namespace openskp {

struct RawCamera {
  std::optional<std::array<double, 3>> eye;
  std::optional<std::array<double, 3>> target;
  std::optional<std::array<double, 3>> up;
  double fov = 35.0;  // degrees
  bool orthographic = false;
  double ortho_height = 0.0;
  friend bool operator==(const RawCamera&, const RawCamera&) = default;
};

struct RawPage {
  std::string name;
  RawCamera camera;
  std::vector<uint64_t> hidden_layer_ids;
  bool selected = false;
};

// A camera property list; a malformed list or a value of the wrong size leaves the field as a new camera has it.
RawCamera read_camera(ByteSpan value);

// The scenes of a scenes record ("0702"), in file order; none without a record. A hidden-layer id wider than 8 bytes
// throws std::overflow_error.
std::vector<RawPage> scan_pages(const TlvNode* scenes_record);

// What of a scenes record could not be read: scenes whose own list is damaged, and whether the list of scenes itself
// is (the record unread, or a list on the way to the scenes that doesn't hold whole properties), so that how many
// it held is not known.
struct SceneDamage {
  uint64_t scenes = 0;
  bool list = false;
  friend bool operator==(const SceneDamage&, const SceneDamage&) = default;
};
SceneDamage scene_damage(const TlvNode* scenes_record);

}  // namespace openskp
