// The answers of the App's file dialogs, taken from the interface one per frame, and opening a model file, which
// the Open dialog, a dropped file and the command line share.
#pragma once

#include <filesystem>

#include "gui/FileDialogTypes.h"

namespace app {

struct HostContext;

void CompleteFileDialog(HostContext& context, const gui::FileDialogResult& result);

// The load runs in the background and may first wait for the unsaved-changes answer; the dialogs start in the
// file's folder afterwards.
void OpenModelFile(HostContext& context, const std::filesystem::path& path);

}  // namespace app
