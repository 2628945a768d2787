// Requests that the program itself carries out after the frame, rather than the open document: file dialogs,
// saving and quitting, exports, scripts and the console, material files, and the preferences the interface edits.
// The order is the host action's number.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "application/materials/MaterialId.h"
#include "foundation/theme/ThemeMode.h"

namespace application {

// Asks for a model file to open, once the open document may be replaced.
struct RequestOpenAction {};
struct RequestSaveAction {
  // Ask for a new file name even when the project already has one.
  bool save_as = false;
};
// The answer to the unsaved-changes prompt.
struct ResolveDiscardAction {
  enum Choice : int32_t { kSave = 0, kDiscard = 1, kCancel = 2 };
  int32_t choice = kCancel;
};
// The answer to "replace the existing file?".
struct ConfirmOverwriteAction {
  bool overwrite = false;
};
// Asks for a file to import into the open document.
struct RequestImportAction {};
struct ExportImageAction {
  uint32_t width = 0;
  uint32_t height = 0;
  bool include_guides = false;
  bool transparent_background = false;
  // 0 PNG, 1 JPEG.
  int32_t format = 0;
  int32_t jpeg_quality = 90;
};
struct ExportAnimationAction {
  int32_t width = 0;
  int32_t height = 0;
  int32_t frames_per_second = 0;
};
// Asks for a glTF or GLB file and exports the model to it.
struct RequestExportGltfAction {};
// Asks for a script file to run.
struct RequestRunScriptAction {};
// Runs a script file on a later frame; a failure is not reported in the status line.
struct RunScriptFileAction {
  std::filesystem::path path;
};
// Runs a block of text as one console input.
struct RunInConsoleAction {
  std::string text;
};
// One line typed into the console, without its line break.
struct SubmitConsoleLineAction {
  std::string line;
};
// Empties the console's transcript and its unfinished input.
struct ClearConsoleAction {};
struct RequestFeedbackAction {};
struct SetInterfaceThemeAction {
  theme::ThemeMode mode = theme::ThemeMode::kDark;
};
// The view environment: 0 studio, 1 sky, 2 plain; the backdrop colour; shading 0 standard, 1 physically based.
struct SetEnvironmentAction {
  int32_t mode = 0;
  std::array<uint8_t, 3> backdrop{201, 204, 207};
  int32_t shading = 0;
};
struct SetFeedbackEmailAction {
  std::string email;
};
// Command id to the user's chord text.
struct SetCustomShortcutsAction {
  std::map<std::string, std::string> shortcuts;
};
struct SetShowWelcomeAction {
  bool show = true;
};
// Sends anonymous usage statistics, or stops sending them.
struct SetUsageStatisticsAction {
  bool on = true;
};
// Keeps recovery copies of unsaved work, or stops keeping them and deletes this window's copy.
struct SetRecoveryFilesAction {
  bool enabled = true;
};
// Restores or deletes an entry the recovery dialog listed.
struct ResolveRecoveryAction {
  std::string id;
  bool discard = false;
  friend bool operator==(const ResolveRecoveryAction&, const ResolveRecoveryAction&) = default;
};
// What the user did on the welcome screen: 0 opened a sample, 1 went to open or import a file of their own, 2
// started modelling.
struct ReportWelcomeChoiceAction {
  int32_t choice = 2;
};
// Ends the program the normal way, so unsaved changes are asked about first.
struct ExitAction {};
// Reads a .qvmat or .skm file in the background and adds its material, unless another model opened meanwhile.
struct ImportMaterialFileAction {
  std::filesystem::path path;
  // The model open when the user asked for the file.
  uint64_t model_serial = 0;
};
// Writes the material as a .qvmat file.
struct ExportMaterialFileAction {
  MaterialId material;
  std::filesystem::path path;
};

}  // namespace application
