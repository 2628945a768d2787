// Exporting an image of the view: the request checks its size and asks for a file name, the dialog's answer
// queues a snapshot at the export's size, which a later frame renders without the editing aids.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "application/actions/HostAction.h"
#include "drawing/FrameSnapshot.h"

namespace app {

struct HostContext;

inline constexpr int32_t kImageFormatPng = 0;
inline constexpr int32_t kImageFormatJpeg = 1;

// The document's file name with the export's extension, "Untitled" with it for a document never saved.
[[nodiscard]] std::filesystem::path DefaultExportName(const std::filesystem::path& document_path,
                                                      std::string_view extension);

// Both sides from 1 to 8192 pixels.
[[nodiscard]] bool IsValidImageSize(uint32_t width, uint32_t height);

struct ImageExportPath {
  std::filesystem::path path;
  int32_t format = kImageFormatPng;
};

// A name without extension gains the requested format's; the extension then decides the format.
[[nodiscard]] std::expected<ImageExportPath, std::string> ResolveImageExportPath(std::filesystem::path chosen,
                                                                                 int32_t requested_format);

// The view at the export's pixel size, without tool previews, inference marks and the origin's axes, guides only
// when asked. The pixel scale is the requested width over the view's logical width (at least 0.01), the logical
// size the requested one over that scale: 2400 x 1000 from a view 1200 wide draws 1200 x 500 at scale 2.
[[nodiscard]] drawing::FrameSnapshot FitViewToExport(drawing::FrameSnapshot view,
                                                     const application::ExportImageAction& settings);

void RequestImageExport(HostContext& context, const application::ExportImageAction& action);
void CompleteImageExport(HostContext& context, const std::filesystem::path& chosen);

}  // namespace app
