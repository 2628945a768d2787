// The guides and annotated contexts the frame draws, kept from frame to frame: the model is walked again only when
// its revision or the view's hidden filters change, so an idle frame redoes only what follows the camera.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "drawing/OverlayCommand.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Entities.h"
#include "model/InstancePath.h"

namespace model {
class Model;
}
namespace viewport {
class ToolView;
}

namespace application {

// The shown context occurrences that hold guides or annotations (texts, dimensions, section planes). Definitions
// that hold neither, directly or further in, are not walked into, and occurrences under a hidden (while hidden
// objects are not shown) or switched-off container are left out. While the model has an edit operation open it is
// collected every frame, as a live edit changes the model without a new revision. Application thread only.
class OverlayOccurrences {
 public:
  struct Occurrence {
    model::InstancePath path;
    model::Entities entities;
    cgmath::Affine3<double> transform;  // to root coordinates, never turned toward the camera
    std::optional<model::FacingCameraPrefix> facing_camera;
  };

  // Brings the lists up to date with `model` as `view` filters it.
  void Update(const model::Model& model, const viewport::ToolView& view);

  // The shown guides of occurrences that do not face the camera, in root coordinates.
  const std::vector<drawing::OverlayLine>& GuideLines() const { return guide_lines_; }
  const std::vector<cgmath::Point3<double>>& GuidePoints() const { return guide_points_; }
  // Occurrences with guides whose positions follow the camera.
  const std::vector<Occurrence>& FacingGuideOccurrences() const { return facing_guides_; }
  // Occurrences with texts, dimensions or section planes.
  const std::vector<Occurrence>& AnnotatedOccurrences() const { return annotated_; }

 private:
  struct Key {
    uint64_t serial = 0;
    uint64_t revision = 0;
    bool hidden_objects = false;
    bool hidden_geometry = false;
    friend bool operator==(const Key&, const Key&) = default;
  };
  void Collect(const model::Model& model, const viewport::ToolView& view);

  std::optional<Key> key_;
  std::vector<drawing::OverlayLine> guide_lines_;
  std::vector<cgmath::Point3<double>> guide_points_;
  std::vector<Occurrence> facing_guides_;
  std::vector<Occurrence> annotated_;
};

// Appends the guides of `entities` that are drawn, placed by `transform`: those on a shown layer, and hidden ones
// only while the view shows hidden geometry.
void AppendShownGuides(const model::Entities& entities, const cgmath::Affine3<double>& transform,
                       const viewport::ToolView& view, std::vector<drawing::OverlayLine>& lines,
                       std::vector<cgmath::Point3<double>>& points);

}  // namespace application
