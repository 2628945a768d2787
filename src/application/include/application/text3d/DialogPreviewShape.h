// What an open dialog's preview looks like in the viewport: the lettering outline of 3D text, the division points of
// the selected edges or the dashed box around the selection, in world coordinates, and how they are drawn.
#pragma once

#include <vector>

#include "application/text3d/DialogPreview.h"
#include "application/text3d/TextOutlineCache.h"
#include "drawing/OverlayRecorder.h"
#include "foundation/cgmath/Point.h"

namespace model {
class Model;
}
namespace tools {
class Selection;
}
namespace viewport {
class View;
}

namespace application {

struct DialogPreviewShape {
  // Consecutive pairs, one segment each.
  std::vector<cgmath::Point3<double>> text_outline;
  std::vector<cgmath::Point3<double>> box_edges;
  std::vector<cgmath::Point3<double>> division_points;
};

// New lettering lies on the ground where the ray through `screen_centre` (or the preview's own point) meets it, else
// around the camera's target; lettering under edit is drawn on every visible copy of its definition.
DialogPreviewShape BuildDialogPreviewShape(const DialogPreview& preview, const model::Model& model,
                                           const tools::Selection& selection, const viewport::View& view,
                                           cgmath::Point2<float> screen_centre, TextOutlineCache& cache);
// The lettering solid, the box dashed, and a 7-pixel square at each division point that projects.
void DrawDialogPreviewShape(drawing::OverlayRecorder& recorder, const DialogPreviewShape& shape,
                            const viewport::View& view);

}  // namespace application
