// Exporting an image of the view: checking its size, asking for a file name and queueing the snapshot.
#include "app/ImageExport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/HostContext.h"
#include "app/HostServices.h"
#include "app/HostState.h"
#include "application/session/DocumentSession.h"
#include "foundation/text/AsciiCase.h"

namespace app {
namespace {

// Turns an export request into a queued viewport snapshot. The request checks the size and parks
// its settings in the host state while the dialog is open; the completion takes them back, lets
// the file extension decide the format and queues the capture. FitViewToExport derives the frame
// to draw from a view and those settings.
constexpr uint32_t kMaxImageSide = 8192;
// Keeps the divisor in FitViewToExport away from zero, which bounds the logical side at 8192 /
// 0.01 = 819200.
constexpr double kMinExportPixelScale = 0.01;

const char* ImageExtension(int32_t format) {
  return format == kImageFormatJpeg ? ".jpg" : ".png";
}

}  // namespace

// Only the last extension is replaced: "plan.v2.skp" with ".png" gives "plan.v2.png". An unsaved
// document gives "Untitled.png".
std::filesystem::path DefaultExportName(const std::filesystem::path& document_path, std::string_view extension) {
  std::filesystem::path name = document_path.empty() ? std::filesystem::path("Untitled") : document_path.filename();
  return name.replace_extension(extension);
}

bool IsValidImageSize(uint32_t width, uint32_t height) {
  return width >= 1 && width <= kMaxImageSide && height >= 1 && height <= kMaxImageSide;
}

std::expected<ImageExportPath, std::string> ResolveImageExportPath(std::filesystem::path chosen,
                                                                   int32_t requested_format) {
  // The requested format matters only for a name without an extension: "view" becomes "view.jpg"
  // for JPEG. "plan.v2" already has the extension ".v2" and is refused below.
  if (!chosen.has_extension()) chosen += ImageExtension(requested_format);
  const std::string extension = AsciiLower(chosen.extension().string());
  if (extension == ".png") return ImageExportPath{std::move(chosen), kImageFormatPng};
  if (extension == ".jpg" || extension == ".jpeg") return ImageExportPath{std::move(chosen), kImageFormatJpeg};
  return std::unexpected("Image output must use the .png, .jpg or .jpeg extension.");
}

drawing::FrameSnapshot FitViewToExport(drawing::FrameSnapshot view, const application::ExportImageAction& settings) {
  // The image shows what the view shows, at its proportions of lines and text to the picture: a wider image draws
  // with a larger pixel scale, not a larger logical view.
  const double scale =
      view.size.width > 0 ? std::max(kMinExportPixelScale, static_cast<double>(settings.width) / view.size.width) : 1.0;
  // For a view 800 wide and an image of 1600 by 1200, the scale is 2 and the logical size 800 by
  // 600. The minimum of 1 keeps a very flat image from rounding to zero.
  const auto logical = [scale](uint32_t pixels) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(pixels / scale)));
  };
  view.size = {logical(settings.width), logical(settings.height)};
  view.framebuffer_size = {static_cast<int32_t>(settings.width), static_cast<int32_t>(settings.height)};
  view.pixel_scale = static_cast<float>(scale);
  view.axes = false;
  view.overlay_on = false;
  view.tool_overlay_on = false;
  view.guides_on = settings.include_guides;
  view.working_marks.clear();
  view.screen_overlay.clear();
  // JPEG has no alpha channel, so transparency is honoured only for PNG.
  view.transparent_background = settings.transparent_background && settings.format == kImageFormatPng;
  return view;
}

void RequestImageExport(HostContext& context, const application::ExportImageAction& action) {
  if (!context.session.IsDocumentEditable()) return;
  if (!IsValidImageSize(action.width, action.height)) {
    context.session.ReportError("Image sizes must be between 1 and 8192 pixels.");
    return;
  }
  context.state.pending_image_export = action;
  context.services.OpenFileDialog(
      {.kind = gui::FileDialogKind::kExportImage,
       .directory = context.state.last_folder,
       .defaultName = DefaultExportName(context.session.GetDocumentPath(), ImageExtension(action.format))});
}

void CompleteImageExport(HostContext& context, const std::filesystem::path& chosen) {
  // Taking the settings empties the slot, so they cannot leak into a later export. Without
  // settings PNG is the default format.
  std::optional<application::ExportImageAction> settings =
      std::exchange(context.state.pending_image_export, std::nullopt);
  auto resolved = ResolveImageExportPath(chosen, settings ? settings->format : kImageFormatPng);
  if (!resolved) {
    context.session.ReportError(std::move(resolved.error()));
    return;
  }
  // Must come before the snapshot is queued, because queueing moves the path away.
  RememberFolderOf(context.state, resolved->path);
  // The extension overrides the requested format, so the settings must follow it.
  if (settings) settings->format = resolved->format;
  context.state.snapshots.push_back(
      {.path = std::move(resolved->path), .kind = SnapshotKind::kViewport, .quit_when_done = false, .image = settings});
}

}  // namespace app
