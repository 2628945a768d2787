// The one place a solid description measures.
#include "application/SolidPresentation.h"

namespace application {

const SolidPresentation::Value& SolidPresentation::Get() const {
  if (!cached_) cached_.emplace(provider_ ? provider_() : Value{});
  return *cached_;
}

}  // namespace application
