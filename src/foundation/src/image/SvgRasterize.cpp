// The raster options become a user style sheet of important rules on the shapes' class tokens, which outranks every
// style the document gives; a fresh librsvg handle per call keeps the document itself unchanged.
#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/image/Svg.h"
#include "image/detail/SvgDocumentData.h"

namespace image {
namespace {

using detail::SvgPaint;
using detail::SvgShape;

std::string FormatNumber(double value) {
  return fmt::format("{:.6f}", value);
}

std::string PaintText(const SvgPaint& paint, bool opaque) {
  if (paint.kind == SvgPaint::Kind::kNone) return "none";
  return opaque ? paint.opaque_text : paint.text;
}

// The declarations that adjust one shape, empty when it stays as it is.
std::string ShapeRules(const SvgShape& shape, const SvgRasterOptions& options, double user_scale) {
  if (options.excluded_shapes != SvgShapeClass::kNone && detail::ClassifyShape(shape) == options.excluded_shapes) {
    return "display:none";
  }
  std::string rules;
  const auto add = [&rules](std::string_view property, const std::string& value) {
    rules += fmt::format("{}:{} !important;", property, value);
  };
  const bool stroked = shape.stroke.kind != SvgPaint::Kind::kNone;
  if (options.opaque) {
    add("fill", PaintText(shape.fill, true));
    add("stroke", PaintText(shape.stroke, true));
    add("fill-opacity", "1");
    add("stroke-opacity", "1");
  }
  // Widths in output pixels, turned into the shape's user units.
  const double pixels_to_user = 1.0 / (options.scale * user_scale);
  double stroke_width = shape.stroke_width;
  if (options.use_stroke_width && stroked) stroke_width = options.stroke_width * pixels_to_user;
  if (options.outline_width > 0.0) {
    const double growth = 2.0 * options.outline_width * pixels_to_user;
    if (stroked) {
      stroke_width += growth;
    } else {
      stroke_width = growth;
      add("stroke", PaintText(shape.fill, options.opaque));
      add("stroke-opacity", FormatNumber(options.opaque ? 1.0 : shape.fill_opacity));
    }
    add("stroke-linejoin", "round");
  }
  if (stroke_width != shape.stroke_width) add("stroke-width", FormatNumber(stroke_width));
  return rules;
}

std::string RasterStyleSheet(const detail::SvgDocumentData& data, const SvgRasterOptions& options) {
  // Filters make pixels of their own (a flood, a lit surface, an alpha offset, a shadow), so none applies. Group
  // opacity multiplies into every shape below it, so forcing opacity reaches every element.
  std::string sheet =
      options.opaque ? "* { filter: none !important; opacity: 1 !important; }\n" : "* { filter: none !important; }\n";
  for (const auto& shape : data.shapes) {
    const std::string rules = ShapeRules(shape, options, data.user_scale);
    if (!rules.empty()) sheet += fmt::format(".{} {{ {} }}\n", shape.style_class, rules);
  }
  return sheet;
}

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Cairo's premultiplied native-endian ARGB words into straight RGBA bytes.
void CopyUnpremultiplied(cairo_surface_t* surface, ImageBitmap& bitmap) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int32_t x = 0; x < bitmap.width; ++x) {
      const uint32_t word = row[x];
      const uint32_t alpha = word >> 24;
      if (alpha == 0) continue;
      uint8_t* out = &bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + x) * 4];
      const auto straight = [alpha](uint32_t premultiplied) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha));
      };
      out[0] = straight((word >> 16) & 0xff);
      out[1] = straight((word >> 8) & 0xff);
      out[2] = straight(word & 0xff);
      out[3] = static_cast<uint8_t>(alpha);
    }
  }
}

}  // namespace

ImageBitmap RasterizeSvg(const SvgDocument& document, int32_t width, int32_t height, const SvgRasterOptions& options) {
  if (width <= 0 || height <= 0) return {};
  ImageBitmap bitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
  if (!(options.scale > 0.0) || !std::isfinite(options.scale)) return bitmap;
  const auto& data = document.Data();
  const detail::RsvgHandlePtr handle = detail::LoadRsvgHandle(data.text);
  if (!handle) return bitmap;
  const std::string sheet = RasterStyleSheet(data, options);
  GError* error = nullptr;
  rsvg_handle_set_stylesheet(handle.get(), reinterpret_cast<const guint8*>(sheet.data()), sheet.size(), &error);
  const std::unique_ptr<cairo_surface_t, CairoSurfaceRelease> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  const std::unique_ptr<cairo_t, CairoRelease> context(cairo_create(surface.get()));
  if (error == nullptr && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
    cairo_translate(context.get(), options.offset_x, options.offset_y);
    cairo_scale(context.get(), options.scale, options.scale);
    const RsvgRectangle viewport{0.0, 0.0, data.size.width, data.size.height};
    rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error);
    CopyUnpremultiplied(surface.get(), bitmap);
  }
  if (error != nullptr) g_error_free(error);
  return bitmap;
}

}  // namespace image
