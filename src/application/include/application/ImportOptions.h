// The options chosen for an import, handed to the file reader unchanged.
#pragma once

namespace application {

struct ImportOptions {
  friend bool operator==(const ImportOptions&, const ImportOptions&) = default;
};

}  // namespace application
