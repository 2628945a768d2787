// File > Export Animation: the request checks the settings against the model's scenes and asks for a file name;
// the dialog's answer starts the recorder, which writes the GIF when the scenes have played.
#pragma once

#include <filesystem>

#include "application/actions/HostAction.h"

namespace app {

struct HostContext;

// Ignored for a document that cannot be edited and while a recording runs.
void RequestAnimationExport(HostContext& context, const application::ExportAnimationAction& action);
void CompleteAnimationExport(HostContext& context, const std::filesystem::path& chosen);

}  // namespace app
