// Section-plane handle reads.
#include "model/SectionPlane.h"

#include "core/detail/TypedAccess.h"

namespace model {

bool SectionPlane::IsActive() const {
  return detail::ResolvePayload<detail::SectionPlaneRecord>(*this).active;
}

}  // namespace model
