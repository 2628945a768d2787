// What a tool that acts on elements (erasing, moving, rotating, scaling, flipping, solid operations) shows of them
// before the click: their geometry as world-space lines, gathered once when the gesture starts and placed under a
// candidate transform each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/Entity.h"
#include "model/InstancePath.h"
#include "viewport/View.h"

namespace tools {

// A stretch of content segments that belongs to one camera-facing component instance.
struct FacingRun {
  uint64_t first = 0;
  // Exclusive.
  uint64_t end = 0;
  // The instance's world transform.
  cgmath::Affine3<double> transform;
  // The instance is itself one of the elements rather than nested inside one.
  bool top_level = false;
};

struct GuideLine {
  cgmath::Point3<double> point;
  // Under the context's linear part, not normalised.
  cgmath::Vector3<double> direction;
};

// World points; lists of points hold segment endpoint pairs unless said otherwise.
struct ElementOutline {
  // The edges of the selected groups' and components' contents, or past the size limit boxes standing for them.
  std::vector<cgmath::Point3<double>> content_segments;
  std::vector<FacingRun> facing_runs;
  // The edges of the active context that hang on a moving vertex, then guides, annotations and section planes.
  std::vector<cgmath::Point3<double>> attached_points;
  // One flag per attached point: it moves with the elements (a cleared flag is the fixed end of a stretching edge).
  std::vector<bool> attached_moving;
  // The attached edges that are themselves selected, and the annotation and section-plane shapes.
  std::vector<cgmath::Point3<double>> highlight_points;
  // Single points: guide points and the anchors of annotations without lines.
  std::vector<cgmath::Point3<double>> guide_points;
  std::vector<GuideLine> guide_lines;
};

// Past this many content points the containers are drawn as boxes, bounding the per-frame work.
inline constexpr size_t kMaxOutlinePoints = 2048;

// `path` places the active context in the world; `grabbed`, when given, moves with the elements (a vertex the tool
// holds).
ElementOutline CollectElementOutline(std::span<const model::DrawingElement> elements, const model::InstancePath& path,
                                     viewport::ToolView& view, const std::optional<model::Entity>& grabbed);
// Appends the edges of a group's or component instance's contents under `parent`; false when the size limit was
// reached.
bool CollectContainerOutline(const model::DrawingElement& container, const cgmath::Affine3<double>& parent,
                             std::vector<cgmath::Point3<double>>& segments, std::vector<FacingRun>& runs,
                             const viewport::ToolView& view, bool check_facing, bool top_level);
// The content segments placed under `transform`, camera-facing components turned toward the camera as they will
// be after the edit. `camera` is the one the tool captured when the gesture started, or the view's.
std::vector<cgmath::Point3<double>> TransformPreviewPoints(std::span<const cgmath::Point3<double>> segments,
                                                           std::span<const FacingRun> runs,
                                                           const cgmath::Affine3<double>& transform,
                                                           const viewport::ToolView& view,
                                                           const camera::Camera& camera);

}  // namespace tools
