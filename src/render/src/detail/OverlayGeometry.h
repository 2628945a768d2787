// What the overlay pass computes on the processor: which pass draws a command, dash pieces in world and screen
// space, screen paths placed just beyond the near plane, point crosses and infinite lines cut to the view, and the
// list of draws a pass makes of a command list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drawing/FrameSnapshot.h"
#include "drawing/OverlayCommand.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Size.h"
#include "render/Matrix4.h"
#include "render/ViewConstants.h"

namespace render::detail {

// Pass 0 draws world triangle paths with fill style 1 (every world triangle path with `all_fills`), pass 1 the other
// world paths, point crosses and infinite lines, pass 2 screen paths. Labels and images are never drawn.
[[nodiscard]] bool OverlayPassDraws(const drawing::OverlayCommand& command, uint32_t pass, bool all_fills);

// Segment pairs of a segment list or strip, the points of a triangle list; nothing for other kinds.
[[nodiscard]] std::vector<cgmath::Point3<double>> WorldPathPoints(int32_t kind,
                                                                  std::span<const cgmath::Point3<double>> points);

// Solid lines come back unchanged and unclipped. Dashed (1, and any style but 2) and dotted (2) lines are cut to the
// view's near and side planes and split into dashes of even length in logical pixels; a strip whose pieces meet
// exactly carries the pattern across its corners.
[[nodiscard]] std::vector<cgmath::Point3<double>> SplitWorldDashes(std::span<const cgmath::Point3<double>> pairs,
                                                                   int32_t line_style, const Matrix4& view_projection,
                                                                   cgmath::Size<int32_t> viewport_size);

// The segment pairs of a screen path of kind 0 or 1 in logical pixels, dashed by its line style; a strip carries the
// pattern along its whole length.
[[nodiscard]] std::vector<cgmath::Point2<float>> SplitScreenDashes(int32_t kind,
                                                                   std::span<const cgmath::Point2<float>> points,
                                                                   int32_t line_style);

// The camera's view direction, its right and its true up, all of unit length.
struct OverlayCameraFrame {
  cgmath::Vector3<double> forward{};
  cgmath::Vector3<double> right{};
  cgmath::Vector3<double> up{};
};
[[nodiscard]] OverlayCameraFrame MakeOverlayCameraFrame(const camera::Camera& camera);

// The origin of a screen path in logical pixels; none when its anchor lies behind the eye.
[[nodiscard]] std::optional<cgmath::Point2<float>> ResolveScreenOrigin(const drawing::FrameSnapshot& frame,
                                                                       const ViewConstants& view,
                                                                       const drawing::ScreenPlacement& placement);

// The world point just beyond the near plane that shows at a viewport position in logical pixels.
[[nodiscard]] cgmath::Point3<double> ScreenPointToWorld(cgmath::Point2<double> position,
                                                        const drawing::FrameSnapshot& frame, const ViewConstants& view);

// Two segments per point, across and up the view, each `size` logical pixels long at the point's depth.
[[nodiscard]] std::vector<cgmath::Point3<double>> PointCrossSegments(std::span<const cgmath::Point3<double>> points,
                                                                     float size, const drawing::FrameSnapshot& frame);

// Segment pairs: the visible part of each line, cut where it crosses the near and far planes.
[[nodiscard]] std::vector<cgmath::Point3<double>> ClipAndSplitInfiniteLines(std::span<const drawing::OverlayLine> lines,
                                                                            const drawing::FrameSnapshot& frame,
                                                                            const ViewConstants& view);

enum class OverlayDrawKind { kLines, kSolidFill, kStippleFill };

// One draw of the overlay pass: segment pairs or triangle points in world space.
struct OverlayDraw {
  OverlayDrawKind kind = OverlayDrawKind::kLines;
  std::vector<cgmath::Point3<double>> points;
  drawing::OverlayColor color{};
  float line_width = 0.0f;  // lines only
  bool depth_tested = true;
  bool depth_clamp = false;  // lines only
  friend bool operator==(const OverlayDraw&, const OverlayDraw&) = default;
};

// The draws that `pass` makes of the commands, in list order; draws left without points are not listed.
[[nodiscard]] std::vector<OverlayDraw> PlanOverlayDraws(const drawing::FrameSnapshot& frame, const ViewConstants& view,
                                                        std::span<const drawing::OverlayCommand> commands,
                                                        uint32_t pass, bool all_fills);

}  // namespace render::detail
