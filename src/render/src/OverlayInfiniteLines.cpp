// Infinite overlay lines (guides) cut to the view, and into pieces at the near and far planes so that the line
// shader's depth clamp is exact on every piece.
#include <array>
#include <utility>

#include "detail/OverlayGeometry.h"
#include "drawing/ClipLineToView.h"

namespace render::detail {

namespace {

constexpr double kInfiniteLineMinDepth = 1e-9;

}  // namespace

std::vector<cgmath::Point3<double>> ClipAndSplitInfiniteLines(std::span<const drawing::OverlayLine> lines,
                                                              const drawing::FrameSnapshot& frame,
                                                              const ViewConstants& view) {
  const cgmath::Vector3<double> forward = MakeOverlayCameraFrame(frame.camera).forward;
  const auto depth_of = [&](const cgmath::Point3<double>& p) { return cgmath::Dot(p - view.eye, forward); };
  std::vector<cgmath::Point3<double>> pieces;
  for (const drawing::OverlayLine& line : lines) {
    const auto visible =
        drawing::ClipLineToView(line.point, line.direction, frame.camera, frame.size, kInfiniteLineMinDepth);
    if (!visible) continue;
    const cgmath::Point3<double>& a = visible->start;
    const cgmath::Point3<double>& b = visible->end;
    const double depth_a = depth_of(a);
    const double depth_b = depth_of(b);
    std::array<double, 4> cuts{0.0};
    size_t cut_count = 1;
    if (depth_b != depth_a) {
      for (double plane : {double{view.near_plane}, double{view.far_plane}}) {
        const double t = (plane - depth_a) / (depth_b - depth_a);
        if (t > 0.0 && t < 1.0) cuts[cut_count++] = t;
      }
    }
    if (cut_count == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
    cuts[cut_count++] = 1.0;
    // Shared cut points keep the pieces meeting exactly, so a dash pattern runs on across them.
    cgmath::Point3<double> piece_start = a;
    for (size_t i = 1; i < cut_count; ++i) {
      const cgmath::Point3<double> piece_end = cuts[i] == 1.0 ? b : a + (b - a) * cuts[i];
      if (cuts[i - 1] < cuts[i]) {
        pieces.push_back(piece_start);
        pieces.push_back(piece_end);
      }
      piece_start = piece_end;
    }
  }
  return pieces;
}

}  // namespace render::detail
