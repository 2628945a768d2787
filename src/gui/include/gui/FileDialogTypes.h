// What a file dialog is asked for and what it answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gui {

enum class FileDialogKind : int32_t {
  kOpenModel = 0,
  kSaveProject = 1,
  kImportModel = 2,
  kExportImage = 3,
  kExportAnimation = 4,
  kExportGltf = 5,
  kRunScript = 6,
  kChooseTexture = 7,
  kImportMaterial = 8,
  kExportMaterial = 9,
  kOpenScript = 10,
  kSaveScript = 11,
  kPluginOpen = 12,
  kPluginSave = 13,
  kPluginImport = 14,
  kPluginExport = 15,
  kInstallPlugin = 16,
};

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpenModel;
  // Where the dialog starts; may be empty.
  std::filesystem::path directory;
  // The suggested file name; may be empty.
  std::filesystem::path defaultName;
  // Used only by the kinds whose title and filter come from the requester (the plugin kinds, import).
  std::string title;
  std::string filter;
};

struct FileDialogResult {
  FileDialogKind kind = FileDialogKind::kOpenModel;
  // Empty when the user cancelled.
  std::optional<std::filesystem::path> path;
};

}  // namespace gui
