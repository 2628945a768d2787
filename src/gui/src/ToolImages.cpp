// The tools' cursors as window cursors, made once per tool, with our own artwork for missing shapes.
#include "detail/ToolImages.h"

#include <algorithm>

#include "application/presentation/PresentationState.h"
#include "detail/Artwork.h"
#include "foundation/image/Svg.h"

namespace gui::detail {
namespace {

// The artwork of the shapes GLFW 3.3 cannot show, with the hotspot at the centre of each 32-pixel drawing.
constexpr int32_t kArtworkCursorSide = 32;
constexpr int32_t kArtworkHotspot = 16;

std::optional<size_t> ArtworkIndex(platform::StandardCursor shape) {
  switch (shape) {
    case platform::StandardCursor::kResizeAll:
      return 0;
    case platform::StandardCursor::kResizeNWSE:
      return 1;
    case platform::StandardCursor::kResizeNESW:
      return 2;
    case platform::StandardCursor::kNotAllowed:
      return 3;
    default:
      return std::nullopt;
  }
}

// The hotspot must lie inside the image and off its last column and row.
bool CursorImageUsable(const tools::ToolImageView& cursor) {
  return !cursor.IsEmpty() && cursor.width >= 2 && cursor.height >= 2 && cursor.hotspot_x >= 0 &&
         cursor.hotspot_x < cursor.width - 1 && cursor.hotspot_y >= 0 && cursor.hotspot_y < cursor.height - 1 &&
         cursor.pixels.size() == static_cast<size_t>(cursor.width) * static_cast<size_t>(cursor.height) * 4;
}

}  // namespace

ToolImages::ToolImages(CursorMaker maker) : maker_(std::move(maker)) {}

ToolImages::~ToolImages() = default;

void ToolImages::Register(const application::ToolEntryPresentation& entry) {
  const auto [found, inserted] = cursors_.try_emplace(static_cast<uint32_t>(entry.kind), 0);
  if (!inserted) return;
  if (CursorImageUsable(entry.cursor) && cursor_tries_ < kCursorTries) {
    ++cursor_tries_;
    found->second = maker_.create(entry.cursor.width, entry.cursor.height,
                                  std::vector<uint8_t>(entry.cursor.pixels.begin(), entry.cursor.pixels.end()),
                                  entry.cursor.hotspot_x, entry.cursor.hotspot_y);
  }
}

WindowCursor ToolImages::Resolve(const CursorChoice& choice) {
  if (const tools::ToolKind* tool = std::get_if<tools::ToolKind>(&choice)) {
    const auto found = cursors_.find(static_cast<uint32_t>(*tool));
    return {.custom = found == cursors_.end() ? 0 : found->second};
  }
  const platform::StandardCursor shape = std::get<platform::StandardCursor>(choice);
  const std::optional<size_t> artwork = ArtworkIndex(shape);
  if (!artwork) return {.standard = shape};
  const auto [found, inserted] = artwork_cursors_.try_emplace(static_cast<int32_t>(shape), 0);
  if (inserted) {
    std::expected<image::SvgDocument, std::string> document = image::ParseSvg(CursorArtwork()[*artwork].text);
    if (document) {
      const image::ImageBitmap bitmap =
          image::RasterizeSvg(*document, kArtworkCursorSide, kArtworkCursorSide, {.scale = 1.0});
      found->second = maker_.create(bitmap.width, bitmap.height, bitmap.pixels, kArtworkHotspot, kArtworkHotspot);
    }
  }
  // Refused artwork leaves the standard shape, which GLFW shows as the arrow.
  return found->second != 0 ? WindowCursor{.custom = found->second} : WindowCursor{.standard = shape};
}

void ToolImages::Release() {
  for (const auto& [kind, cursor] : cursors_) {
    if (cursor != 0) maker_.destroy(cursor);
  }
  for (const auto& [shape, cursor] : artwork_cursors_) {
    if (cursor != 0) maker_.destroy(cursor);
  }
  cursors_.clear();
  artwork_cursors_.clear();
  cursor_tries_ = 0;
}

}  // namespace gui::detail
