// The stored form of 3D-text settings: one JSON object in the definition's plugin data.
#include "application/Text3d.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace application {
namespace {

// Depth may be zero but height may not. The finite checks also turn away infinities, which would
// pass the comparisons.
bool IsValid(const Text3dParameters& parameters) {
  return std::isfinite(parameters.height) && parameters.height > 0 && std::isfinite(parameters.depth) &&
         parameters.depth >= 0;
}

// The bracket or hash must follow directly, so "3D Text (2)" and "3D Text#1" match but "3D
// Textile" does not.
bool IsOlder3dTextName(std::string_view name) {
  return name == "3D Text" || name.starts_with("3D Text (") || name.starts_with("3D Text#");
}

}  // namespace

std::optional<Text3dParameters> ReadText3dParameters(const model::ComponentDefinition& definition) {
  if (!definition.IsValid()) return std::nullopt;
  const std::optional<std::string> stored = definition.GetPluginData(kText3dDataKey);
  if (!stored) return std::nullopt;
  // With exceptions turned off, malformed text parses to a discarded value, which is no object and
  // so ends in nullopt below.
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
  // Each member is compared with end before it is dereferenced, and its type is checked before
  // get, which would throw on a mismatch. Any version but 1 is refused.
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
  if (!IsValid(parameters)) return std::nullopt;
  return parameters;
}

// Stored data decides alone when present: if it cannot be read, the text is not editable, even
// under a matching name. The name counts only for definitions without such data.
bool IsEditable3dText(const model::ComponentDefinition& definition) {
  if (!definition.IsValid()) return false;
  if (definition.GetPluginData(kText3dDataKey)) return ReadText3dParameters(definition).has_value();
  return IsOlder3dTextName(definition.GetName());
}

// Ignores its parameters and fails on every call, so callers must handle the error and cannot
// count on an outline.
std::expected<std::vector<cgmath::Point3<double>>, document::DocumentError> Build3dTextOutline(
    const Text3dParameters&) {
  return std::unexpected(Text3dUnavailable());
}

document::DocumentError Text3dUnavailable() {
  return {document::DocumentError::kRejected, "3D text is not available in this build."};
}

}  // namespace application
