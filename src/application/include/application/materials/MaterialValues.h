// A live material as the Materials window draws and edits it: plain values read once a frame, the images shared
// with the model rather than copied. A changed texture or map gives another image handle, so a preview can tell it
// is out of date.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "application/materials/MaterialId.h"
#include "application/materials/MaterialImage.h"
#include "model/Color.h"
#include "model/ImageTexture.h"
#include "model/Material.h"
#include "model/MaterialMap.h"

namespace application {

// A material's credit as the window shows it: one line naming the source, authors and licence, and the addresses
// of the source and of the licence (either may be empty).
struct MaterialCreditLine {
  std::string text;
  std::string url;
  std::string license;
  std::string license_url;
};

struct MaterialValues {
  MaterialId id;
  // As stored, possibly empty.
  std::string name;
  model::Color color;
  // Null when the material has none.
  std::shared_ptr<const model::ImageTexture> texture;
  model::MaterialFinish finish;
  // By model::MaterialMapKind; null where the material has no such map.
  std::array<MaterialImage, model::kMaterialMapKindCount> maps;
  // None when the material carries no credit or it does not parse.
  std::optional<MaterialCreditLine> credit;

  [[nodiscard]] bool HasMap(model::MaterialMapKind kind) const { return maps[static_cast<size_t>(kind)] != nullptr; }
};

// Expects a live material of the model.
[[nodiscard]] MaterialValues DescribeMaterialValues(const model::Model& model, const model::Material& material);
// The material's maps by kind, shared with the model.
[[nodiscard]] std::array<MaterialImage, model::kMaterialMapKindCount> MapImagesOf(const model::Material& material);

}  // namespace application
