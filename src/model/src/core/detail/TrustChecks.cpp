// The trust checks' switch as the library was compiled.
#include "core/detail/TrustChecks.h"

namespace model::detail {

bool TrustChecksOn() {
  return kCheckTrust;
}

}  // namespace model::detail
