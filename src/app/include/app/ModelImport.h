// Importing a file into the open model from the App: the "Import model" dialog, and a chosen or dropped file
// handed to the import options dialog or straight to the session.
#pragma once

#include <filesystem>

namespace app {

struct HostContext;

// Opens "Import model" in the last folder, for an editable document only.
void RequestModelImport(HostContext& context);
// False when no format takes the file; a format with options asks them first, any other starts importing with its
// defaults (a refusal is reported with the session's message).
bool ImportModelFile(HostContext& context, const std::filesystem::path& path);
// The dialog's answer: the folder is remembered; a file nothing imports gives "Quarvel can't import <name>.".
void CompleteModelImport(HostContext& context, const std::filesystem::path& chosen);

}  // namespace app
