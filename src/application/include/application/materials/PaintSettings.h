// The colour or material the Paint tool applies, and the texture placement picked with the material.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "application/document/DocumentError.h"
#include "model/Color.h"
#include "model/Material.h"
#include "tools/PaintSource.h"

namespace model {
class Model;
}  // namespace model

namespace application {

class PaintSettings final : public tools::PaintSource {
 public:
  // Code 5 "Invalid paint color" for a colour IsValidColor refuses. Drops the material and its sample.
  std::expected<void, document::DocumentError> SetColor(const std::optional<model::Color>& color);
  // With a material, its colour becomes the paint colour; without one there is no paint at all.
  void SetMaterial(const std::optional<model::Material>& material, const std::optional<model::TextureSample>& sample);
  // With a plain colour and no live material, the model's first untextured material of exactly that colour.
  void AdoptMatchingMaterial(const model::Model& model);
  // Keeps the paint colour in step when the paint material's colour is edited.
  void FollowMaterialColor(const model::Material& material, const model::Color& color);
  // Materials and samples belong to the open model; the colour outlives it.
  void ForgetModel();

  std::optional<model::Color> GetColor() const override;
  std::optional<model::Material> GetMaterial() const override;
  std::optional<model::TextureSample> GetSampledPlacement() const override;

  // The colour as stored, without looking at the material.
  const std::optional<model::Color>& StoredColor() const { return color_; }
  // Rises each time a paint material is chosen, so the interface can tell a new choice.
  uint64_t MaterialSerial() const { return material_serial_; }

 private:
  bool HasLiveMaterial() const { return material_.has_value() && material_->IsValid(); }

  std::optional<model::Color> color_ = model::Color{0.25f, 0.55f, 0.85f, 1.0f};
  std::optional<model::Material> material_;
  std::optional<model::TextureSample> sample_;
  uint64_t material_serial_ = 0;
};

}  // namespace application
