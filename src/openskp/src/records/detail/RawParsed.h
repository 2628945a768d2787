// What one parse of a model file produces: the model's tables by id and name, its materials and styles, its
// component definitions and its own contents. Plain values; the document assembly moves the members out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assembly/detail/SkpDocument.h"
#include "container/detail/MaterialXml.h"
#include "container/detail/StyleXml.h"
#include "records/detail/AttributeText.h"
#include "records/detail/Definitions.h"
#include "records/detail/Scenes.h"

namespace openskp {

struct RawParsed {
  std::string version = "unknown";  // braces included, such as {21.0.339}
  std::optional<std::string> units;
  std::map<std::string, Rgb8> layer_colors;
  std::vector<std::string> layer_order;  // every name in it has a colour
  std::map<std::string, bool> layer_hidden;
  std::map<std::string, TextDictionaries> layer_attributes;
  std::map<int64_t, std::string> layers;
  std::vector<RawPage> pages;
  std::optional<RawCamera> camera;  // only with an eye and a target
  uint64_t unreadable_item_count = 0;
  uint64_t lost_definitions = 0;  // damaged definition records left out
  SceneDamage scene_damage;
  std::vector<ScannedDimension> annotations;
  std::map<int64_t, std::string> material_names;
  std::map<std::string, std::shared_ptr<RawMaterial>> materials_by_name;
  std::map<std::string, std::shared_ptr<RawMaterial>> materials_by_folder;  // the same objects, by folder
  std::vector<RawStyle> styles;
  RawDefinitions definitions;
  // Definitions the reader assembled as it read them, beside (never the same ids as) the raw ones.
  std::map<int64_t, SkpDefinition> assembled_definitions;
  RawDefinition root{.guid = "ROOT", .name = "ROOT_MODEL"};
  AttributeDictionaries model_attributes;
  std::map<std::string, int64_t> layer_ids;  // the largest id of a name
  std::map<std::string, std::set<int64_t>> layer_id_sets;
  std::map<std::string, std::string> layer_folders;
  std::map<std::string, AttributeDictionaries> layer_typed_attributes;
};

}  // namespace openskp
