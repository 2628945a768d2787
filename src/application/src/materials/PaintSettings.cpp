// Keeping the Paint tool's colour or material, following material changes and forgetting them with the model.
#include "application/materials/PaintSettings.h"

#include <algorithm>
#include <vector>

#include "application/edits/ColorCheck.h"
#include "detail/HandlerSupport.h"
#include "model/Model.h"

namespace application {

// Keeps a plain colour, or a material with an optional texture sample. The getters use the
// material only while it is live; after that the colour falls back to color_ and the others return
// nothing.
std::expected<void, document::DocumentError> PaintSettings::SetColor(const std::optional<model::Color>& color) {
  if (color && !IsValidColor(*color)) return std::unexpected(detail::Failed("Invalid paint color"));
  color_ = color;
  material_.reset();
  sample_.reset();
  return {};
}

void PaintSettings::SetMaterial(const std::optional<model::Material>& material,
                                const std::optional<model::TextureSample>& sample) {
  material_ = material;
  // A sample has no meaning without its material, so it is dropped when none is given.
  sample_ = material ? sample : std::nullopt;
  color_ = material && material->IsValid() ? std::optional(material->GetColor()) : std::nullopt;
  // Counts calls and not changes, so picking the same material again is still noticeable.
  ++material_serial_;
}

void PaintSettings::AdoptMatchingMaterial(const model::Model& model) {
  if (!color_ || HasLiveMaterial()) return;
  const std::vector<model::Material> materials = model.GetMaterials();
  const auto match = std::ranges::find_if(materials, [&](const model::Material& material) {
    return material.GetColor() == *color_ && !material.HasTexture();
  });
  // Takes the first match in the model's order; textured materials are passed over even if their
  // colour is equal.
  if (match != materials.end()) material_ = *match;
}

// Keeps the fallback colour up to date, so GetColor still returns the latest one after the
// material is gone.
void PaintSettings::FollowMaterialColor(const model::Material& material, const model::Color& color) {
  if (material_ && *material_ == material) color_ = color;
}

// The colour is kept, as it does not depend on the model.
void PaintSettings::ForgetModel() {
  material_.reset();
  sample_.reset();
}

std::optional<model::Color> PaintSettings::GetColor() const {
  return HasLiveMaterial() ? std::optional(material_->GetColor()) : color_;
}

std::optional<model::Material> PaintSettings::GetMaterial() const {
  return HasLiveMaterial() ? material_ : std::nullopt;
}

std::optional<model::TextureSample> PaintSettings::GetSampledPlacement() const {
  return HasLiveMaterial() ? sample_ : std::nullopt;
}

}  // namespace application
