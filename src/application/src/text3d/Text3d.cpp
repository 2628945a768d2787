// The stored form of 3D-text settings (one JSON object in the definition's plugin data), the names of new 3D-text
// definitions and the wording of build errors.
#include "application/text3d/Text3d.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_set>

#include "detail/Text3dLettering.h"

namespace application {
namespace {

// Decides which definitions count as 3D text and keeps their settings readable.
// WriteText3dParameters and ReadText3dParameters must agree on the same keys and on version 1, so
// a change to one needs the matching change in the other. IsEditable3dText goes by the stored
// settings and falls back to the name only when none are stored. The names that Unique3dTextName
// hands out, such as "3D Text (2)", also fit that name test, while "3D Texture" does not.
bool IsOlder3dTextName(std::string_view name) {
  return name == "3D Text" || name.starts_with("3D Text (") || name.starts_with("3D Text#");
}

}  // namespace

std::optional<Text3dParameters> ReadText3dParameters(const model::ComponentDefinition& definition) {
  if (!definition.IsValid()) return std::nullopt;
  const std::optional<std::string> stored = definition.GetPluginData(kText3dDataKey);
  if (!stored) return std::nullopt;
  // With exceptions turned off, malformed JSON gives a discarded value, which the object test
  // below turns into an empty result.
  const nlohmann::json object = nlohmann::json::parse(*stored, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  const auto member = [&](const char* key) { return object.find(key); };
  const auto version = member("version");
  const auto text = member("text");
  const auto height = member("height");
  const auto depth = member("depth");
  const auto upright = member("upright");
  const auto font = member("font");
  const auto end = object.end();
  // Each type is tested before its value is read, because get would throw on a mismatch. Any JSON
  // number will do, so a height stored as 10 reads as 10.0.
  if (version == end || !version->is_number() || *version != 1 || text == end || !text->is_string() || height == end ||
      !height->is_number() || depth == end || !depth->is_number() || upright == end || !upright->is_boolean() ||
      font == end || !font->is_string()) {
    return std::nullopt;
  }
  Text3dParameters parameters{.text = text->get<std::string>(),
                              .height = height->get<double>(),
                              .depth = depth->get<double>(),
                              .upright = upright->get<bool>(),
                              .font = font->get<std::string>()};
  if (!detail::IsValidHeight(parameters.height) || !detail::IsValidDepth(parameters.depth)) return std::nullopt;
  return parameters;
}

std::string WriteText3dParameters(const Text3dParameters& parameters) {
  // nlohmann's object is a key-ordered map, which gives the alphabetical order; text that is not valid UTF-8 is
  // written with U+FFFD rather than ending the program.
  const nlohmann::json object = {{"depth", parameters.depth},     {"font", parameters.font},
                                 {"height", parameters.height},   {"text", parameters.text},
                                 {"upright", parameters.upright}, {"version", 1}};
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsEditable3dText(const model::ComponentDefinition& definition) {
  if (!definition.IsValid()) return false;
  // Stored settings outrank the name: a definition named "3D Text" whose data cannot be read is
  // not editable.
  if (definition.GetPluginData(kText3dDataKey)) return ReadText3dParameters(definition).has_value();
  return IsOlder3dTextName(definition.GetName());
}

std::string Unique3dTextName(const model::Model& model) {
  std::unordered_set<std::string> taken;
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) taken.insert(definition.GetName());
  if (!taken.contains("3D Text")) return "3D Text";
  // The lowest free number wins: with "3D Text" and "3D Text (3)" taken, the result is "3D Text
  // (2)".
  for (uint64_t number = 2;; ++number) {
    std::string name = "3D Text (" + std::to_string(number) + ")";
    if (!taken.contains(name)) return name;
  }
}

document::DocumentError Text3dBuildError(const model::ModelError& error) {
  return {document::DocumentError::kFailed, "Could not build 3D text: " + error.message};
}

}  // namespace application
