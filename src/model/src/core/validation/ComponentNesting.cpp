// The refusals of a file, a save or an edit whose components nest deeper than a model holds.
#include <fmt/format.h>

#include <string>

#include "model/ValueChecks.h"

namespace model {

std::string ComponentNestingMessage() {
  return fmt::format("components are nested more than {} levels deep, more than Quarvel supports",
                     kMaxComponentNesting);
}

std::string ProjectNestingMessage() {
  return fmt::format("Project component nesting exceeds the supported depth of {}", kMaxComponentNesting);
}

}  // namespace model
