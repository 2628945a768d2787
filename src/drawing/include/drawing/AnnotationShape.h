// The display shape of a text or a linear dimension: world segments, small screen figures and a placed label.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drawing/OverlayCommand.h"
#include "drawing/ScreenProjector.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/units/UnitSettings.h"
#include "model/DrawingElement.h"
#include "model/TextStyle.h"

namespace drawing {

// A small filled figure drawn in screen space at a world point.
struct AnnotationFigure {
  ScreenPlacement placement;                     // anchored at the world point
  std::vector<cgmath::Point2<float>> triangles;  // pixel offsets from the projected anchor, three per triangle
};

// Pixels in the viewport, origin top left.
struct LabelRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const LabelRect&, const LabelRect&) = default;
};

struct AnnotationShape {
  std::vector<cgmath::Point3<double>> segments;  // world segments from consecutive pairs
  std::vector<AnnotationFigure> figures;
  std::string label;
  std::string font_family;  // empty: the default font
  float font_size = 14;
  OverlayColor color{0, 0, 0, 1};
  bool has_style = false;  // family, size and colour come from the element's text style
  // Anchored for a label attached to a world point; otherwise placed by the normalised position.
  ScreenPlacement label_placement;
  cgmath::Point2<float> label_offset{};  // from the placement point to the label box's top left corner
  cgmath::Point2<float> label_size{};    // width and height of the label box

  // Measures `text` with the shape's font and sets the label, its box (padded in proportion to the font size)
  // and the offset, which centres the box on the placement point when `centred`.
  void SetLabel(std::string text, bool centred);
};

// Empty for anything but a live text or linear dimension. `transform` maps the element's context to world;
// `units` format a dimension's length; `view` places a dimension's arrowheads.
[[nodiscard]] std::optional<AnnotationShape> BuildAnnotationShape(const model::DrawingElement& element,
                                                                  const cgmath::Affine3<double>& transform,
                                                                  const units::UnitSettings& units,
                                                                  const ScreenProjector& view);

// A label whose box starts at `position`, fractions of the viewport from its top left corner.
AnnotationShape BuildScreenTextShape(std::string label, cgmath::Point2<float> position, const model::TextStyle& style);

// A label centred at point + leader, with a leader line and a dot at the point unless the leader is zero.
AnnotationShape BuildLeaderTextShape(std::string label, const cgmath::Point3<double>& point,
                                     const cgmath::Vector3<double>& leader, const model::TextStyle& style);

// Extension lines from start and end to the dimension line moved by `offset`, arrowheads where the view shows
// both of its ends apart, and the label centred on its midpoint.
AnnotationShape BuildDimensionShape(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                    const cgmath::Vector3<double>& offset, std::string label,
                                    const ScreenProjector& view);

// The label box on the screen; empty when its anchor does not project.
[[nodiscard]] std::optional<LabelRect> GetLabelScreenRect(const AnnotationShape& shape, const ScreenProjector& view);

}  // namespace drawing
