// The import records the conversion builds, under the reader's own names, and the one way it makes an error.
#pragma once

#include <cstdint>
#include <string>

#include "interchange/ImportedModel.h"

namespace openskp {

using interchange::ImportedModel;
using interchange::ImportError;
using interchange::ImportWarning;
using interchange::SkpCamera;

ImportError MakeImportError(int32_t kind, std::string message);

}  // namespace openskp
