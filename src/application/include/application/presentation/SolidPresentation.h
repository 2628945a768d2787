// Whether a group's or component's contents form a closed solid, and its volume, measured only when first asked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "foundation/units/UnitSettings.h"

namespace model {
class ComponentDefinition;
}  // namespace model

namespace application {

// Built with a provider that owns copies of what it measures; the Properties panel reads it every frame, so the
// provider runs at most once: the first read caches its answer for the record's whole life. Application thread only:
// the first read writes the cache without a lock.
class SolidPresentation {
 public:
  struct Value {
    bool solid = false;
    std::string volume_text;  // the formatted volume when solid, else empty
  };
  using Provider = std::function<Value()>;

  SolidPresentation() = default;
  explicit SolidPresentation(Provider provider) : provider_(std::move(provider)) {}

  // The cached answer, measured first when there is none. Without a provider the answer is "not solid". A provider
  // that throws caches nothing, so the next read runs it again. Valid while the record lives and is not moved.
  const Value& Get() const;
  bool IsSolid() const { return Get().solid; }
  const std::string& GetVolumeText() const { return Get().volume_text; }

 private:
  Provider provider_;
  // Present from the first read on, whatever it holds; the reads above are the only writers.
  mutable std::optional<Value> cached_;
};

// Measures the definition's contents under `transformation` in the given units when first asked; holds copies of
// its inputs, no reference to the model, so the definition must still resolve when the answer is read.
SolidPresentation DescribeSolid(model::ComponentDefinition definition, const cgmath::Affine3<double>& transformation,
                                const units::UnitSettings& units);

}  // namespace application
