// Files dropped on the window: one model file opens, anything else is refused with the reason.
#pragma once

#include <string>
#include <vector>

namespace app {

struct HostContext;

// Ignored while the user is asked about unsaved changes or about replacing a file, since the drop would replace
// the document meanwhile. Returns whether the file was taken: it opens, or an import of it starts.
bool HandleFileDrop(HostContext& context, const std::vector<std::string>& paths);

}  // namespace app
