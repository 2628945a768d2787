// The highlight of the selection drawn over the model: a stippled fill on faces, two-pixel lines on edges and
// outlines, guides, section-plane shapes, boxes round groups and components, outlines of texts and dimensions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/OverlayCommand.h"
#include "drawing/OverlayRecorder.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/ComponentDefinition.h"
#include "model/InstancePath.h"
#include "tools/EditContext.h"

namespace viewport {
class ToolView;
}

namespace application {

inline constexpr drawing::OverlayColor kSelectionFaceColor{1.0f, 0.45f, 0.0f, 0.9f};
inline constexpr drawing::OverlayColor kSelectionLineColor{1.0f, 0.45f, 0.0f, 1.0f};

// Highlight geometry in world coordinates, collected from the selection only when the selection, the model or the
// view's filters change and recorded from that cache every frame. While the model has an edit operation open it is
// collected every frame, so a live edit is followed. Holds the model only through handles: a closed model misses
// the cache and collects nothing. Application thread only.
class SelectionOverlay {
 public:
  // A box whose outline depends on the camera: a camera-facing instance (no definition), or a container whose
  // definition holds camera-facing parts (which turn inside it).
  struct CameraBox {
    cgmath::BBox3<double> bounds;
    cgmath::Affine3<double> transform;  // to world
    std::optional<model::ComponentDefinition> definition;
  };

  SelectionOverlay();
  ~SelectionOverlay();
  SelectionOverlay(SelectionOverlay&&) noexcept;
  SelectionOverlay& operator=(SelectionOverlay&&) noexcept;

  // Records the highlight of `context`'s selection, collecting it first unless the cache still holds. Without a
  // view every element is collected unfiltered and texts and dimensions are left out (they need a view to place).
  void Record(drawing::OverlayRecorder& recorder, const tools::EditContext& context, const viewport::ToolView* view,
              const units::UnitSettings& units);
  // Collects the highlight geometry anew from the selection.
  void Rebuild(const tools::EditContext& context, const viewport::ToolView* view);

 private:
  struct OutlineCache;
  // The view filters that decide what is collected; all on without a view.
  struct ViewFilters {
    bool hidden_geometry = true;
    bool hidden_objects = true;
    bool guides = true;
    bool section_planes = true;
    friend bool operator==(const ViewFilters&, const ViewFilters&) = default;
  };
  static ViewFilters FiltersOf(const viewport::ToolView* view);

  bool CacheHolds(const tools::EditContext& context, std::optional<uint64_t> revision,
                  const ViewFilters& filters) const;
  void AddElement(const model::DrawingElement& element, const tools::EditContext& context,
                  const viewport::ToolView* view, const cgmath::Affine3<double>& to_world, bool path_faces_camera);
  void AddContainer(const model::ComponentDefinition& definition, bool faces_camera,
                    const cgmath::Affine3<double>& to_world, bool path_faces_camera);
  // The segments followed by the camera boxes' edges for the view's camera, recomputed when the camera changed.
  const std::vector<cgmath::Point3<double>>& SegmentsForCamera(const viewport::ToolView* view);

  std::vector<cgmath::Point3<double>> face_triangles_;
  // The cache key.
  std::optional<model::InstancePath> key_path_;
  std::optional<uint64_t> key_revision_;
  std::vector<model::DrawingElement> key_selection_;
  ViewFilters key_filters_;
  bool valid_ = false;

  std::vector<cgmath::Point3<double>> segments_;
  std::vector<drawing::OverlayLine> guide_lines_;
  std::vector<cgmath::Point3<double>> guide_points_;
  std::vector<model::DrawingElement> annotations_;
  std::vector<CameraBox> camera_boxes_;
  std::unique_ptr<OutlineCache> outlines_;
  std::vector<cgmath::Point3<double>> per_camera_segments_;
  std::optional<camera::Camera> stored_camera_;
};

}  // namespace application
