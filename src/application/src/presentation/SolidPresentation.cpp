// The one place a solid description measures.
#include "application/presentation/SolidPresentation.h"

#include <optional>

#include "foundation/units/LengthFormat.h"
#include "model/ComponentDefinition.h"
#include "model/Solids.h"

namespace application {

// Delays measuring a solid until someone reads the value. DescribeSolid packs copies of its
// arguments into a provider; the first Get runs it and stores the value, and later calls return
// the stored one. Without a provider the value is a default one.
const SolidPresentation::Value& SolidPresentation::Get() const {
  if (!cached_) cached_.emplace(provider_ ? provider_() : Value{});
  return *cached_;
}

SolidPresentation DescribeSolid(model::ComponentDefinition definition, const cgmath::Affine3<double>& transformation,
                                const units::UnitSettings& units) {
  return SolidPresentation([definition = std::move(definition), transformation, units] {
    const std::optional<double> volume = model::SolidVolume(definition.GetEntities(), transformation);
    // No volume means the contents are not a solid, which the default value expresses.
    if (!volume) return SolidPresentation::Value{};
    return SolidPresentation::Value{true, units::FormatVolume(*volume, units)};
  });
}

}  // namespace application
