// Layer handle reads.
#include "model/Layer.h"

#include "core/detail/TypedAccess.h"

namespace model {

bool Layer::IsVisible() const {
  return detail::ResolvePayload<detail::LayerRecord>(*this).visible;
}

}  // namespace model
