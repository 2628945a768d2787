// Parsing SVG text into a document librsvg draws, and reading its size and visible bounds.
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "foundation/image/Svg.h"
#include "image/detail/SvgDocumentData.h"
#include "image/detail/SvgTree.h"

namespace image {
namespace detail {

// Turns SVG text into a document that pairs a librsvg handle with the text, the shape list, the
// pixel size and the user-unit scale. ParseSvg fills these in order, since the scale is derived
// from the size and the size from the loaded handle. GetSvgSize and GetSvgVisibleBounds then only
// read that stored data, while ClassifyShape works from one shape's paints and opacities alone.
void RsvgHandleRelease::operator()(RsvgHandle* handle) const {
  g_object_unref(handle);
}

RsvgHandlePtr LoadRsvgHandle(const std::string& text) {
  // Failure reaches the caller as a null handle; the error's details are dropped.
  GError* error = nullptr;
  RsvgHandlePtr handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error));
  if (error != nullptr) g_error_free(error);
  // Must precede any size query, because physical units convert through it: 1in becomes 96 pixels.
  if (handle) rsvg_handle_set_dpi(handle.get(), 96.0);
  return handle;
}

SvgShapeClass ClassifyShape(const SvgShape& shape) {
  // Alphas compare as the bytes they are drawn with.
  const auto below_full = [](const SvgPaint& paint, double opacity) {
    // An alpha product of 0.998 rounds to 254 and counts as translucent, while 0.999 rounds to 255
    // and does not. Paints that are not plain colours never count here.
    return paint.kind == SvgPaint::Kind::kColor && std::lround(paint.alpha * opacity * 255.0) < 255;
  };
  const bool translucent = shape.opacity < 1.0 || below_full(shape.fill, shape.fill_opacity) ||
                           below_full(shape.stroke, shape.stroke_opacity);
  return translucent ? SvgShapeClass::kTranslucent : SvgShapeClass::kOpaque;
}

}  // namespace detail

namespace {

// Width and height in pixels; the view box stands in for a size given in percentages or not at all.
SvgSize SvgDocumentSize(RsvgHandle* handle) {
  double width = 0.0;
  double height = 0.0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    return {static_cast<float>(width), static_cast<float>(height)};
  }
  gboolean has_view_box = FALSE;
  RsvgRectangle view_box{};
  rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_view_box, &view_box);
  if (!has_view_box) return {};
  return {static_cast<float>(view_box.width), static_cast<float>(view_box.height)};
}

// Pixels per user unit, as the geometric mean of the two axis scales: a 100 by 100 view box shown
// at 200 by 50 gives sqrt(2 * 0.5) = 1. Without a usable view box, one unit is one pixel.
double SvgUserScale(RsvgHandle* handle, SvgSize size) {
  gboolean has_view_box = FALSE;
  RsvgRectangle view_box{};
  rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_view_box, &view_box);
  if (!has_view_box || !(view_box.width > 0.0) || !(view_box.height > 0.0)) return 1.0;
  return std::sqrt(size.width / view_box.width * size.height / view_box.height);
}

}  // namespace

SvgDocument::SvgDocument(std::unique_ptr<detail::SvgDocumentData> data) : data_(std::move(data)) {}
// Defaulted here, where SvgDocumentData is complete, as unique_ptr needs in order to delete it.
SvgDocument::SvgDocument(SvgDocument&&) noexcept = default;
SvgDocument& SvgDocument::operator=(SvgDocument&&) noexcept = default;
SvgDocument::~SvgDocument() = default;

std::expected<SvgDocument, std::string> ParseSvg(std::string_view text) {
  auto tree = detail::ReadSvgTree(text);
  if (!tree) return std::unexpected("Could not parse the SVG document");
  constexpr const char* kNothingVisible = "The SVG document has no visible shapes";
  // Also true for an empty shape list, so a document without shapes stops here.
  if (std::ranges::none_of(tree->shapes, &detail::SvgShape::visible)) return std::unexpected(kNothingVisible);
  auto data = std::make_unique<detail::SvgDocumentData>();
  data->handle = detail::LoadRsvgHandle(tree->text);
  if (!data->handle) return std::unexpected("Could not create an SVG rasterizer");
  data->size = SvgDocumentSize(data->handle.get());
  // Written as a negation so that NaN is refused along with zero and negative sides.
  if (!(data->size.width > 0.0f) || !(data->size.height > 0.0f)) return std::unexpected(kNothingVisible);
  data->user_scale = SvgUserScale(data->handle.get(), data->size);
  // Moved only after the handle has been loaded from it; RasterizeSvg later loads its own handle
  // from this copy.
  data->text = std::move(tree->text);
  data->shapes = std::move(tree->shapes);
  return SvgDocument(std::move(data));
}

SvgSize GetSvgSize(const SvgDocument& document) {
  return document.Data().size;
}

SvgRect GetSvgVisibleBounds(const SvgDocument& document) {
  const auto& data = document.Data();
  // Using the document's own size keeps the bounds in its pixels, before any raster scale or
  // offset.
  const RsvgRectangle viewport{0.0, 0.0, data.size.width, data.size.height};
  bool any = false;
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
  for (const auto& shape : data.shapes) {
    if (!shape.visible) continue;
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    const std::string layer = "#" + shape.id;
    const bool measured =
        rsvg_handle_get_geometry_for_layer(data.handle.get(), layer.c_str(), &viewport, &ink, &logical, &error);
    if (error != nullptr) g_error_free(error);
    // librsvg reports a shape it does not draw (no geometry, or an empty path) as an all-zero rectangle.
    if (!measured || (logical.x == 0.0 && logical.y == 0.0 && logical.width == 0.0 && logical.height == 0.0)) {
      continue;
    }
    // The logical rectangle leaves the stroke out, so half its width is added on each side. With
    // stroke width 4 and scale 2, a 10 by 10 shape at (5, 5) grows by 4 to span 1 to 19.
    const double grow =
        shape.stroke.kind == detail::SvgPaint::Kind::kNone ? 0.0 : shape.stroke_width * data.user_scale * 0.5;
    const double x0 = logical.x - grow;
    const double y0 = logical.y - grow;
    const double x1 = logical.x + logical.width + grow;
    const double y1 = logical.y + logical.height + grow;
    // The first measured shape replaces the zeros; merging with them would stretch the bounds to
    // the origin.
    min_x = any ? std::min(min_x, x0) : x0;
    min_y = any ? std::min(min_y, y0) : y0;
    max_x = any ? std::max(max_x, x1) : x1;
    max_y = any ? std::max(max_y, y1) : y1;
    any = true;
  }
  if (!any) return {};
  return {min_x, min_y, max_x - min_x, max_y - min_y};
}

}  // namespace image
