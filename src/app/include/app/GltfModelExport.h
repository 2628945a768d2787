// Exporting the model as glTF: the request asks for a file name, the dialog's answer writes the file at once.
#pragma once

#include <filesystem>

namespace app {

struct HostContext;

// Opens the save dialog for an editable document, proposing its name with ".glb".
void RequestGltfExport(HostContext& context);
// Writes GLB or embedded glTF by the chosen extension; a failure is reported, a success adds nothing.
void CompleteGltfExport(HostContext& context, const std::filesystem::path& chosen);

}  // namespace app
