// Vector artwork: parsing SVG documents and rasterising them to RGBA at any scale, with per-call adjustments of
// the shapes (hiding a class of shapes, replacing stroke widths, growing outlines, forcing opacity).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/image/ImageBitmap.h"

namespace image {

namespace detail {
struct SvgDocumentData;
}

// A parsed document together with what rasterises it. Move-only.
class SvgDocument {
 public:
  explicit SvgDocument(std::unique_ptr<detail::SvgDocumentData> data);
  SvgDocument(SvgDocument&&) noexcept;
  SvgDocument& operator=(SvgDocument&&) noexcept;
  ~SvgDocument();

  [[nodiscard]] const detail::SvgDocumentData& Data() const { return *data_; }

 private:
  std::unique_ptr<detail::SvgDocumentData> data_;
};

struct SvgSize {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const SvgSize&, const SvgSize&) = default;
};

struct SvgRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const SvgRect&, const SvgRect&) = default;
};

// A shape is translucent when its opacity is below 1 or its fill or stroke is a plain colour whose alpha is below
// 255 (colour alpha and fill or stroke opacity combined); every other shape is opaque.
enum class SvgShapeClass : int32_t { kNone = 0, kTranslucent = 1, kOpaque = 2 };

struct SvgRasterOptions {
  double scale = 1.0;     // output pixels per document unit
  double offset_x = 0.0;  // output pixels, applied after scaling
  double offset_y = 0.0;
  SvgShapeClass excluded_shapes = SvgShapeClass::kNone;  // shapes of this class are not drawn
  // When use_stroke_width is set, every stroked shape is drawn this many output pixels wide.
  double stroke_width = 0.0;
  bool use_stroke_width = false;
  // When positive, every shape grows by this many output pixels on all sides, with round joins.
  double outline_width = 0.0;
  bool opaque = false;  // every shape fully opaque; gradients become solid black
};

// Units are pixels at 96 dots per inch. Fails with "Could not parse the SVG document" (also when writing out
// its entity references would take more than about a mebibyte of text), "The SVG document has no visible shapes" (also
// when its width or height is not positive) or "Could not create an SVG rasterizer". Only the basic shapes draw (path,
// rect, circle, ellipse, line, polyline, polygon); text, images, references and style sheets are dropped wherever they
// occur and no filter applies, so that every drawn shape can be classified and adjusted.
[[nodiscard]] std::expected<SvgDocument, std::string> ParseSvg(std::string_view text);

// The document's width and height in document units.
[[nodiscard]] SvgSize GetSvgSize(const SvgDocument& document);

// The rectangle covering every visible shape, each stroked shape widened by half its stroke width on every side.
// All zero when no visible shape has any extent.
[[nodiscard]] SvgRect GetSvgVisibleBounds(const SvgDocument& document);

// width x height straight-alpha RGBA pixels, transparent where nothing is drawn; an empty bitmap when either size is
// not positive. The document itself is never changed by the options.
[[nodiscard]] ImageBitmap RasterizeSvg(const SvgDocument& document, int32_t width, int32_t height,
                                       const SvgRasterOptions& options);

}  // namespace image
