// The refusal of a file whose components nest deeper than a model holds.
#include <fmt/format.h>

#include <string>

#include "model/ValueChecks.h"

namespace model {

std::string ComponentNestingMessage() {
  return fmt::format("components are nested more than {} levels deep, more than Quarvel supports",
                     kMaxComponentNesting);
}

}  // namespace model
