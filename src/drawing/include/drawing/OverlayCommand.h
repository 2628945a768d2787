// The commands an overlay recorder collects: world and screen paths, point crosses, labels, images and infinite
// lines, each carrying the style it was recorded with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/image/ImageBitmap.h"

namespace drawing {

// Red, green, blue, alpha.
using OverlayColor = std::array<float, 4>;

// Path kinds shared by world and screen paths; other numbers are kept and draw nothing.
inline constexpr int32_t kPathSegments = 0;   // points 1-2, 3-4, ... are separate segments
inline constexpr int32_t kPathStrip = 1;      // each point joined to the next
inline constexpr int32_t kPathTriangles = 2;  // each three consecutive points fill one triangle

struct OverlayStyle {
  OverlayColor color{0.0f, 0.0f, 0.0f, 1.0f};
  float line_width = 1.0f;
  int32_t line_style = 0;  // 0 solid, 1 dashed, 2 dotted
  int32_t fill_style = 0;  // 0 solid, 1 stippled
  bool on_top = false;     // world lines and fills drawn without depth test
  friend bool operator==(const OverlayStyle&, const OverlayStyle&) = default;
};

// The origin of screen-space points: the projection of the anchor, else a fraction of the viewport.
struct ScreenPlacement {
  std::optional<cgmath::Point3<double>> anchor;
  cgmath::Point2<float> normalized_position{};
  friend bool operator==(const ScreenPlacement&, const ScreenPlacement&) = default;
};

struct OverlayWorldPath {
  int32_t kind = kPathSegments;
  std::vector<cgmath::Point3<double>> points;
  OverlayStyle style;
};

// Screen paths are always drawn without depth test, so they carry no on-top flag.
struct OverlayScreenPath {
  int32_t kind = kPathSegments;
  std::vector<cgmath::Point2<float>> points;  // pixel offsets from the placement origin, y down
  OverlayColor color{};
  float line_width = 1.0f;
  int32_t line_style = 0;
  int32_t fill_style = 0;
  ScreenPlacement placement;
};

struct OverlayPoints {
  std::vector<cgmath::Point3<double>> points;
  float size = 0.0f;  // the length of each arm of the cross, pixels
  OverlayColor color{};
};

struct OverlayLabel {
  cgmath::Point2<float> position{};
  std::string text;
  OverlayColor color{};
};

struct OverlayImage {
  std::shared_ptr<const image::ImageBitmap> image;
  std::array<cgmath::Point3<double>, 4> corners{};
  bool screen = false;  // corners are viewport pixel positions in x and y
  float opacity = 1.0f;
};

// A point on the line and its direction; the whole infinite line is meant.
struct OverlayLine {
  cgmath::Point3<double> point{};
  cgmath::Vector3<double> direction{};
};

struct OverlayInfiniteLines {
  std::vector<OverlayLine> lines;
  OverlayColor color{};
  float line_width = 1.0f;
  int32_t line_style = 0;
};

// The alternatives' order is the tag the overlay pass switches on: keep it.
using OverlayCommand =
    std::variant<OverlayWorldPath, OverlayScreenPath, OverlayPoints, OverlayLabel, OverlayImage, OverlayInfiniteLines>;

using OverlayCommands = std::vector<OverlayCommand>;

}  // namespace drawing
