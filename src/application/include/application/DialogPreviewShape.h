// What an open dialog's preview looks like in the viewport: the division points of the selected edges or the
// dashed box around the selection, in world coordinates, and how they are drawn.
#pragma once

#include <vector>

#include "application/DialogPreview.h"
#include "drawing/OverlayRecorder.h"
#include "foundation/cgmath/Point.h"

namespace tools {
class Selection;
}
namespace viewport {
class View;
}

namespace application {

struct DialogPreviewShape {
  // Consecutive pairs, one segment each.
  std::vector<cgmath::Point3<double>> box_edges;
  std::vector<cgmath::Point3<double>> division_points;
};

// Lettering previews are drawn by the 3D text window itself and give an empty shape here.
DialogPreviewShape BuildDialogPreviewShape(const DialogPreview& preview, const tools::Selection& selection);
// The box dashed, and a 7-pixel square at each division point that projects.
void DrawDialogPreviewShape(drawing::OverlayRecorder& recorder, const DialogPreviewShape& shape,
                            const viewport::View& view);

}  // namespace application
