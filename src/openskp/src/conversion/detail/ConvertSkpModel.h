// The assembled document built into a new model: unit, attributes, scenes, materials, layers, definitions and every
// drawing context's contents, with warnings of what was left out.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "assembly/detail/SkpDocument.h"
#include "conversion/detail/ImportRecords.h"
#include "model/Color.h"
#include "model/ImageTexture.h"

namespace openskp {

// The length unit index the unit text names ("Millimeters" 2, "Centimeters" 3, "Meters" 4, "Feet" 1, "Yards" 5);
// inches (0) otherwise.
uint32_t SkpLengthUnit(const std::optional<std::string>& units);

// Whether the version text names a major version below 21 ("{20.0.1}").
bool IsLegacySkpVersion(std::string_view version);

struct SkpMaterialValues {
  model::Color color;
  std::optional<model::ImageTexture> texture;
  bool texture_too_large = false;  // left out: the model holds no texture that large
};

// A material's colour and texture as the model takes them: opacity clamped into the alpha, the repeat size in
// metres (one inch when unusable), an untinted texture over white.
SkpMaterialValues ConvertSkpMaterial(const SkpMaterial& material);

std::expected<ImportedModel, ImportError> ConvertSkpModel(const SkpDocument& document);

}  // namespace openskp
