// Reading the process environment.
#include "app/Environment.h"

#include <cstdlib>

namespace app {

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace app
