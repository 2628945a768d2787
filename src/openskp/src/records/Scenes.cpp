// The model's view and its scenes, decoded from the property lists of the model data.
#include "records/detail/Scenes.h"

#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Decodes a camera and scenes from nested property lists, where the value of one property is
// parsed as a list again. scan_pages descends from block to scene list to scene, and ReadPage
// collects the fields of one scene. scene_damage walks the same levels separately to report what
// scan_pages silently passes over, so a change to the descent belongs in both. Absent or wrongly
// sized camera values become empty optionals or defaults, not errors.
constexpr uint16_t kEye = 13501, kTarget = 13502, kUp = 13503, kOrthographic = 13506, kOrthoHeight = 13507,
                   kFov = 13508;
// Nesting: 28000 holds 28001 and 28002; 28001 holds the 29000 scenes. A scene holds 28500 (name
// 28501, and 1500 with the id 1502), 29002 with the camera 13500, and 29008.
constexpr uint16_t kSceneBlock = 28000, kSceneList = 28001, kSelectedScene = 28002, kScene = 29000,
                   kSceneHeader = 28500, kSceneName = 28501, kEntityHeader = 1500, kEntityId = 1502,
                   kCameraHolder = 29002, kCamera = 13500, kHiddenLayers = 29008;

std::optional<double> Double(const std::optional<std::vector<uint8_t>>& value) {
  if (!value || value->size() != 8) return std::nullopt;
  return read_f64(*value, 0);
}

// The property list of the first property with the key; empty when there is none.
PropertyList SubList(const PropertyList& list, uint16_t key) {
  const auto value = find_property(list, key);
  // A value that does not parse gives the same empty list as a missing key.
  return value ? parse_property_list(*value) : PropertyList{};
}

// Each id is a width byte followed by that many little-endian bytes. 01 05 02 01 01 00 gives 5 and
// 257, then the zero width ends the list. An id cut off by the end is dropped and the earlier ones
// are kept.
std::vector<uint64_t> HiddenLayerIds(const std::optional<std::vector<uint8_t>>& value) {
  std::vector<uint64_t> ids;
  if (!value) return ids;
  for (uint64_t at = 0; at < value->size() && (*value)[at] != 0;) {
    const uint64_t width = (*value)[at];
    if (at + 1 + width > value->size()) break;
    ids.push_back(read_uint_le(*value, at + 1, width));
    at += 1 + width;
  }
  return ids;
}

RawPage ReadPage(const PropertyList& scene, const std::optional<std::vector<uint8_t>>& selected_id) {
  RawPage page;
  const PropertyList header = SubList(scene, kSceneHeader);
  if (const auto name = find_property(header, kSceneName)) page.name.assign(name->begin(), name->end());
  if (selected_id) {
    // Compares the stored bytes, not numbers: the same id written in two widths does not match.
    if (const auto id = find_property(SubList(header, kEntityHeader), kEntityId)) page.selected = *id == *selected_id;
  }
  if (const auto camera = find_property(SubList(scene, kCameraHolder), kCamera)) page.camera = read_camera(*camera);
  page.hidden_layer_ids = HiddenLayerIds(find_property(scene, kHiddenLayers));
  return page;
}

}  // namespace

RawCamera read_camera(ByteSpan value) {
  const PropertyList list = parse_property_list(value);
  RawCamera camera;
  camera.eye = property_vec3(find_property(list, kEye));
  camera.target = property_vec3(find_property(list, kTarget));
  camera.up = property_vec3(find_property(list, kUp));
  camera.fov = Double(find_property(list, kFov)).value_or(35.0);
  const auto orthographic = find_property(list, kOrthographic);
  // The stored flag is inverted: a first byte of 0 means orthographic, while a nonzero byte, an
  // empty value or a missing key means not orthographic.
  camera.orthographic = orthographic && !orthographic->empty() && orthographic->front() == 0;
  camera.ortho_height = Double(find_property(list, kOrthoHeight)).value_or(0.0);
  return camera;
}

std::vector<RawPage> scan_pages(const TlvNode* scenes_record) {
  std::vector<RawPage> pages;
  if (!scenes_record) return pages;
  for (const Property& block : parse_property_list(scenes_record->payload)) {
    if (block.key != kSceneBlock) continue;
    const PropertyList block_list = parse_property_list(block.value);
    // Looked up before the loop, so it applies to every scene list of this block wherever the
    // property stands in it.
    const auto selected_id = find_property(block_list, kSelectedScene);
    for (const Property& list : block_list) {
      if (list.key != kSceneList) continue;
      for (const Property& scene : parse_property_list(list.value)) {
        if (scene.key != kScene) continue;
        const PropertyList scene_list = parse_property_list(scene.value);
        // An empty or unparsable scene gives no page, so page indices count only the scenes that
        // were read.
        if (!scene_list.empty()) pages.push_back(ReadPage(scene_list, selected_id));
      }
    }
  }
  return pages;
}

// Reports damage on two levels: `list` when scenes may be missing in unknown number, `scenes` for
// the count of single scenes that could not be parsed.
SceneDamage scene_damage(const TlvNode* scenes_record) {
  SceneDamage damage;
  if (!scenes_record) return damage;
  // A list that holds bytes but no whole property is damaged.
  const auto damaged = [](const std::vector<uint8_t>& value, const PropertyList& list) {
    return !value.empty() && list.empty();
  };
  const ByteSpan payload = scenes_record->payload;
  const PropertyList blocks = parse_property_list(payload);
  damage.list = scenes_record->unread || scenes_record->holds_unread || (!payload.empty() && blocks.empty());
  for (const Property& block : blocks) {
    if (block.key != kSceneBlock) continue;
    const PropertyList block_list = parse_property_list(block.value);
    damage.list = damage.list || damaged(block.value, block_list);
    for (const Property& list : block_list) {
      if (list.key != kSceneList) continue;
      const PropertyList scenes = parse_property_list(list.value);
      damage.list = damage.list || damaged(list.value, scenes);
      for (const Property& scene : scenes) {
        // A 3-byte scene is too short for a property and counts as damaged; a zero-byte one is
        // merely empty and does not.
        if (scene.key == kScene && damaged(scene.value, parse_property_list(scene.value))) ++damage.scenes;
      }
    }
  }
  return damage;
}

}  // namespace openskp
