// What both scene builders read the same way off an instance record: its definition, its name, its layer, its
// dictionaries as text, whether a definition name was generated, its translation in millimetres, and the points it
// maps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "openskp/FlatScene.h"
#include "openskp/ParseOptions.h"
#include "records/detail/Attributes.h"
#include "records/detail/RawParsed.h"
#include "records/detail/Transforms.h"

namespace openskp {

// "Group#3", "Component12#4": a name the modeller made up, matched whole.
bool is_generated_name(std::string_view name);
// The first non-empty text of "name", "label" or "code" in the dictionaries (by name, two internal ones skipped).
std::optional<std::string> attribute_name(const AttributeDictionaries& dictionaries);
// Every dictionary but the two internal ones, as text.
TextAttributes text_attributes(const AttributeDictionaries& dictionaries);
// The definition the instance places, when the parse has it.
const RawDefinition* placed_definition(const RawParsed& parsed, const RawInstance& instance);
// The name from the instance's dictionaries, else its own, else its definition's unless generated.
std::optional<std::string> given_name(const RawInstance& instance, const std::string& definition_name);
// The layer the instance's layer id names; `inherited` when it names none, `unreadable` (logged) when the text
// holds no number.
std::string instance_layer(const RawParsed& parsed, const ParseOptions& options, const RawInstance& instance,
                           const std::string& inherited, const std::string& unreadable);
// Values 9 to 11 times 25.4, 0 where the list is shorter.
std::array<double, 3> world_position_mm(const TransformList& transform);

// apply_transform with the list normalised once instead of per point; the same arithmetic, the same results.
class PointMapper {
 public:
  explicit PointMapper(const TransformList& transform);
  std::array<double, 3> operator()(const std::array<double, 3>& point) const;

 private:
  TransformList normalised_;  // empty when the list maps nothing
};

}  // namespace openskp
