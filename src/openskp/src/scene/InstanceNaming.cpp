// Instance definitions, names, layers, attribute texts and positions as both scene builders read them.
#include "scene/detail/InstanceNaming.h"

#include <fmt/format.h>

#include <algorithm>

#include "assembly/detail/Assembly.h"
#include "records/detail/AttributeText.h"

namespace openskp {
namespace {

// Turns a raw instance and the tables around it into the values a scene node shows. A name is
// sought in the attributes first, then on the instance, then on its definition, where one that
// looks generated is refused. A layer or definition that cannot be found yields a fallback or
// null, not an error. Transform lists may be short or empty here, and missing values then move
// nothing.
constexpr std::array<std::string_view, 2> kInternalDictionaries{"SU_InstanceSet", "dynamic_attributes"};

bool IsInternal(std::string_view dictionary) {
  return std::ranges::find(kInternalDictionaries, dictionary) != kInternalDictionaries.end();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Digits before the '#' are optional, those after it are required: "Group#3" and "Component12#4"
// match, "Group12", "Group#" and "Grouping#1" do not.
bool is_generated_name(std::string_view name) {
  for (const std::string_view prefix : {std::string_view("Group"), std::string_view("Component")}) {
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    while (!rest.empty() && IsDigit(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '#') return false;
    rest.remove_prefix(1);
    return !rest.empty() && std::ranges::all_of(rest, IsDigit);
  }
  return false;
}

// The dictionary order outranks the key order: a "code" in an earlier dictionary wins over a
// "name" in a later one. An empty text counts as absent.
std::optional<std::string> attribute_name(const AttributeDictionaries& dictionaries) {
  for (const auto& [dictionary, entries] : dictionaries) {
    if (IsInternal(dictionary)) continue;
    for (const char* key : {"name", "label", "code"}) {
      const auto found = entries.find(key);
      if (found == entries.end()) continue;
      std::string text = attribute_value_to_text(found->second);
      if (!text.empty()) return text;
    }
  }
  return std::nullopt;
}

TextAttributes text_attributes(const AttributeDictionaries& dictionaries) {
  TextAttributes texts;
  for (const auto& [dictionary, entries] : dictionaries) {
    if (!IsInternal(dictionary)) texts.emplace(dictionary, attributes_to_text(entries));
  }
  return texts;
}

// The pointer leads into the parse's own table, so it must not outlive it. A missing id and an
// unknown id both give null.
const RawDefinition* placed_definition(const RawParsed& parsed, const RawInstance& instance) {
  if (!instance.definition_id) return nullptr;
  const auto found = parsed.definitions.find(*instance.definition_id);
  return found == parsed.definitions.end() ? nullptr : &found->second;
}

std::optional<std::string> given_name(const RawInstance& instance, const std::string& definition_name) {
  if (std::optional<std::string> from_attributes = attribute_name(instance.attributes)) return from_attributes;
  if (!instance.name.empty()) return instance.name;
  if (!definition_name.empty() && !is_generated_name(definition_name)) return definition_name;
  return std::nullopt;
}

std::string instance_layer(const RawParsed& parsed, const ParseOptions& options, const RawInstance& instance,
                           const std::string& inherited, const std::string& unreadable) {
  if (instance.layer.empty()) return inherited;
  // Only an id that cannot be read takes the caller's fallback and logs a warning; a readable id
  // without a table entry inherits silently.
  const std::optional<int64_t> id = LeadingInteger(instance.layer);
  if (!id) {
    options.log(LogLevel::Warning, fmt::format("Failed to resolve layer id '{}' to a name", instance.layer));
    return unreadable;
  }
  const auto found = parsed.layers.find(*id);
  return found == parsed.layers.end() ? inherited : found->second;
}

std::array<double, 3> world_position_mm(const TransformList& transform) {
  std::array<double, 3> position{};
  for (size_t axis = 0; axis < 3; ++axis) {
    // Inches to millimetres: a translation of 2 becomes 50.8. An axis the list does not reach
    // stays 0.
    if (9 + axis < transform.size()) position[axis] = transform[9 + axis] * 25.4;
  }
  return position;
}

// Normalised once here and not for each point; a list under 12 values leaves the member empty,
// which makes the mapper return points unchanged.
PointMapper::PointMapper(const TransformList& transform) {
  if (transform.size() >= 12) normalised_ = normalize_transform(transform);
}

std::array<double, 3> PointMapper::operator()(const std::array<double, 3>& point) const {
  if (normalised_.empty()) return point;
  const TransformList& m = normalised_;
  std::array<double, 3> mapped{};
  for (size_t row = 0; row < 3; ++row) {
    // The scale is already folded into these entries, so the thirteenth value is not read.
    mapped[row] = m[3 * row] * point[0] + m[3 * row + 1] * point[1] + m[3 * row + 2] * point[2] + m[9 + row];
  }
  return mapped;
}

}  // namespace openskp
