// The registration loop behind RegisterBuiltinTools, over any rows and their catalogue records.
#pragma once

#include <span>

#include "tools/ToolCatalog.h"

namespace tools::detail {

// Rows without a factory are skipped; `infos` holds the record of each row at the same index.
ToolVoidResult RegisterTools(Tools& tools, std::span<const ToolSpec> rows, std::span<const ToolInfo> infos,
                             const ToolServices& services);

}  // namespace tools::detail
