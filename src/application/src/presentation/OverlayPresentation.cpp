// Placing the labels and images the tools recorded this frame on the screen, images split into world-space quads.
#include "application/presentation/OverlayPresentation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

#include "viewport/View.h"

namespace application {
namespace {

// Turns the overlay commands a view holds for the frame into labels and textured quads in the
// presentation state. PresentOverlays walks the commands in order and appends, without clearing
// what the state already has. A screen image becomes one quad through ScreenQuad, while a world
// image goes through WorldQuads, which projects a grid of points and keeps the cells that project
// completely.
constexpr int kGridCells = 8;

using ScreenPoint = cgmath::Point2<float>;

// The corners already hold screen coordinates, so x and y are taken as they are and z is dropped.
// Texture corners follow the same order as the image corners, with corner 0 at (0, 0) and corner 2
// at (1, 1).
ImageQuad ScreenQuad(const drawing::OverlayImage& command) {
  ImageQuad quad;
  for (size_t k = 0; k < 4; ++k) {
    quad.corners[k] = {static_cast<float>(command.corners[k].x), static_cast<float>(command.corners[k].y)};
  }
  quad.texture[0] = {0, 0};
  quad.texture[1] = {1, 0};
  quad.texture[2] = {1, 1};
  quad.texture[3] = {0, 1};
  return quad;
}

// Grid point (i, j) goes i eighths from the C0-C1 side toward the C3-C2 side and j eighths from C0 toward C1.
std::vector<ImageQuad> WorldQuads(const drawing::OverlayImage& command, const viewport::ToolView& view) {
  const auto& c = command.corners;
  // Nine points per side bound eight cells. An empty entry marks a point the view could not
  // project.
  std::array<std::array<std::optional<ScreenPoint>, kGridCells + 1>, kGridCells + 1> grid;
  for (int i = 0; i <= kGridCells; ++i) {
    for (int j = 0; j <= kGridCells; ++j) {
      const double u = static_cast<double>(j) / kGridCells;
      const double v = static_cast<double>(i) / kGridCells;
      // Point a runs along C0-C1 and b along C3-C2, both at u, and v blends between them. For i =
      // 2 and j = 4, u is 0.5 and v is 0.25: a quarter of the way from the middle of C0-C1 to the
      // middle of C3-C2.
      const cgmath::Point3<double> a = c[0] + (c[1] - c[0]) * u;
      const cgmath::Point3<double> b = c[3] + (c[2] - c[3]) * u;
      grid[i][j] = view.ProjectPoint(a + (b - a) * v);
    }
  }
  std::vector<ImageQuad> quads;
  const auto texture = [](int column, int row) {
    return ScreenPoint{static_cast<float>(column) / kGridCells, static_cast<float>(row) / kGridCells};
  };
  for (int i = 0; i < kGridCells; ++i) {
    for (int j = 0; j < kGridCells; ++j) {
      const std::array corners{grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]};
      // One unprojected corner drops only its own cell, so an image partly out of reach still
      // shows the rest. With no cell left the result is empty.
      if (!std::ranges::all_of(corners, [](const auto& point) { return point.has_value(); })) continue;
      quads.push_back({.corners = {*corners[0], *corners[1], *corners[2], *corners[3]},
                       .texture = {texture(j, i), texture(j + 1, i), texture(j + 1, i + 1), texture(j, i + 1)}});
    }
  }
  return quads;
}

}  // namespace

void PresentOverlays(PresentationState& state, const viewport::ToolView& view) {
  for (const drawing::OverlayCommand& command : view.OverlayCommands()) {
    if (const auto* label = std::get_if<drawing::OverlayLabel>(&command)) {
      state.screen_labels.push_back(
          {label->position, label->text, {label->color[0], label->color[1], label->color[2], label->color[3]}});
    } else if (const auto* image = std::get_if<drawing::OverlayImage>(&command)) {
      OverlayImage& presented = state.overlay_images.emplace_back();
      presented.image = image->image;
      if (image->screen) {
        presented.quads.push_back(ScreenQuad(*image));
      } else {
        presented.quads = WorldQuads(*image, view);
      }
      // Values outside 0 to 1 are cut to the nearer end, so 1.5 is presented as 1.
      presented.opacity = std::clamp(image->opacity, 0.0f, 1.0f);
    }
  }
}

}  // namespace application
