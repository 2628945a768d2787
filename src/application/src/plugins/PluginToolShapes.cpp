// How a plugin's preview and overlay shapes become overlay primitives.
#include <vector>

#include "application/plugins/PluginToolAdapter.h"
#include "drawing/OverlayCommand.h"
#include "viewport/View.h"

namespace application {
namespace {

using plugincontract::PluginToolShape;
using plugincontract::ToolShapeKind;

// Turns each plugin shape into overlay draw calls on the view, in the order the shapes are given.
// DrawPluginToolShapes sets colour, width and line style on the view for one shape, then DrawShape
// picks the call by the shape's kind. Shapes flagged as screen take x and y straight from their
// points through ScreenPoints and drop z, while the others pass their points on in three
// dimensions. The view holds the pen state between calls, so it must be set before each shape is
// drawn.
std::vector<cgmath::Point2<float>> ScreenPoints(const PluginToolShape& shape) {
  std::vector<cgmath::Point2<float>> points;
  points.reserve(shape.points.size());
  for (const cgmath::Point3<double>& point : shape.points) {
    points.push_back({static_cast<float>(point.x), static_cast<float>(point.y)});
  }
  return points;
}

// A fan from the first point: (0, i, i + 1).
template <typename Point>
std::vector<Point> Fan(const std::vector<Point>& points) {
  std::vector<Point> triangles;
  // Four points give (0, 1, 2) and (0, 2, 3). Writing i + 1 on the left avoids an unsigned wrap on
  // an empty list, and fewer than three points yield no triangle.
  for (size_t i = 1; i + 1 < points.size(); ++i)
    triangles.insert(triangles.end(), {points[0], points[i], points[i + 1]});
  return triangles;
}

void DrawScreenSquares(viewport::ToolView& view, const std::vector<cgmath::Point2<float>>& centres, float side) {
  const float half = side / 2;
  std::vector<cgmath::Point2<float>> squares;
  for (const cgmath::Point2<float>& at : centres) {
    const float left = at.x - half, right = at.x + half, top = at.y - half, bottom = at.y + half;
    // Two triangles share the diagonal from left top to right bottom. A centre of (10, 20) with
    // side 4 spans x 8 to 12 and y 18 to 22.
    squares.insert(squares.end(),
                   {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}});
  }
  if (!squares.empty()) view.DrawOverlayScreenPrimitives(drawing::kPathTriangles, squares);
}

void DrawShape(viewport::ToolView& view, const PluginToolShape& shape) {
  switch (shape.kind) {
    case ToolShapeKind::kLines:
    case ToolShapeKind::kPolyline: {
      const int32_t kind = shape.kind == ToolShapeKind::kLines ? drawing::kPathSegments : drawing::kPathStrip;
      if (shape.screen) {
        view.DrawOverlayScreenPrimitives(kind, ScreenPoints(shape));
      } else {
        view.DrawOverlayPrimitives(kind, shape.points);
      }
      return;
    }
    case ToolShapeKind::kPolygon:
      if (shape.screen) {
        view.DrawOverlayScreenPrimitives(drawing::kPathTriangles, Fan(ScreenPoints(shape)));
      } else {
        view.DrawOverlayPrimitives(drawing::kPathTriangles, Fan(shape.points));
      }
      return;
    case ToolShapeKind::kPoints:
      if (shape.screen) {
        DrawScreenSquares(view, ScreenPoints(shape), shape.width);
      } else {
        view.DrawOverlayPoints(shape.points, shape.width);
      }
      return;
    case ToolShapeKind::kText: {
      // An empty list must leave here, since both branches below read the first point as the
      // label's anchor.
      if (shape.points.empty()) return;
      if (shape.screen) {
        view.DrawOverlayLabel(ScreenPoints(shape).front(), shape.text);
      } else if (const auto at = view.ProjectPoint(shape.points.front())) {
        view.DrawOverlayLabel(*at, shape.text);
      }
      return;
    }
    case ToolShapeKind::kImage: {
      // An image needs exactly four corners and a resolved picture; otherwise nothing is drawn for
      // it.
      if (shape.points.size() != 4 || !shape.resolved_image) return;
      drawing::OverlayImage image{.image = shape.resolved_image, .screen = shape.screen, .opacity = shape.opacity};
      for (size_t i = 0; i < 4; ++i) image.corners[i] = shape.points[i];
      view.DrawOverlayDrawable(std::move(image));
      return;
    }
  }
}

}  // namespace

void DrawPluginToolShapes(viewport::ToolView& view, std::span<const PluginToolShape> shapes) {
  for (const PluginToolShape& shape : shapes) {
    view.SetOverlayColor({shape.color.r, shape.color.g, shape.color.b, shape.color.a});
    view.SetOverlayLineWidth(shape.width);
    const auto stipple = static_cast<int32_t>(shape.stipple);
    // Only styles 1 and 2 are passed on; another value, such as 7, becomes 0.
    view.SetOverlayLineStyle(stipple == 1 || stipple == 2 ? stipple : 0);
    DrawShape(view, shape);
  }
  // Style and width go back to 0 and 1 so that later drawing does not inherit the last shape's;
  // the colour is left as set.
  view.SetOverlayLineStyle(0);
  view.SetOverlayLineWidth(1);
}

}  // namespace application
