// The state of the one 3D viewport: camera, size, display flags, inference lock, overlay, tooltip, active path,
// plugin frame data and the query scene that picking and inference search.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "drawing/FrameSnapshot.h"
#include "drawing/OverlayRecorder.h"
#include "drawing/ScreenProjector.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"
#include "foundation/cgmath/Size.h"
#include "model/Edge.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "viewport/PickHelper.h"
#include "viewport/PluginViewItems.h"
#include "viewport/PreparedContextGeometry.h"
#include "viewport/PreparedQueries.h"
#include "viewport/Projection.h"
#include "viewport/ViewportError.h"

namespace viewport {

class InputPoint;

namespace detail {
struct InferenceState;
struct QueryScene;
struct ViewFilter;
}  // namespace detail

inline constexpr int32_t kFaceStyleShaded = 0;
inline constexpr int32_t kFaceStyleXray = 1;
inline constexpr int32_t kFaceStyleWireframe = 2;

// The view as tools, picking and inference receive it. Every screen helper makes a fresh projection from the
// current camera and size; nothing is cached. Application thread only.
class ToolView : public drawing::ScreenProjector {
 public:
  ToolView(const ToolView&) = delete;
  ToolView& operator=(const ToolView&) = delete;

  camera::Camera& GetCamera() { return camera_; }
  const camera::Camera& GetCamera() const { return camera_; }
  // Negative components are stored as 0, a pixel scale below 0.01 as 0.01.
  void SetViewportSize(cgmath::Size<int32_t> size, cgmath::Size<int32_t> framebuffer_size, float pixel_scale);
  cgmath::Size<int32_t> GetSize() const override { return size_; }
  cgmath::Size<int32_t> GetFramebufferSize() const { return framebuffer_size_; }
  float GetPixelScale() const { return pixel_scale_; }

  void SetTooltip(std::string tooltip) { tooltip_ = std::move(tooltip); }
  const std::string& GetTooltip() const { return tooltip_; }
  void SetActivePath(model::InstancePath path) { active_path_ = std::move(path); }
  const std::optional<model::InstancePath>& GetActivePath() const { return active_path_; }

  // Screen helpers.
  std::optional<cgmath::Point2<float>> ProjectPoint(const cgmath::Point3<double>& point) const override;
  // Not valid, at (0, 0) with depth 0, when no projection can be made.
  ProjectedPoint ProjectWithDepth(const cgmath::Point3<double>& point) const;
  [[nodiscard]] std::expected<cgmath::Ray<double>, ViewportError> PickRay(cgmath::Point2<float> pixel) const;
  // Both ends on the screen, a perspective segment first cut where it crosses a depth of 1e-6.
  std::optional<std::pair<cgmath::Point2<float>, cgmath::Point2<float>>> ProjectSegment(
      const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) const;
  // The model length of `pixels` pixels at `point`; at least 1e-6.
  double PixelsToModelLength(const cgmath::Point3<double>& point, double pixels) const;

  // Display flags. Changing hidden geometry, hidden objects, guides, section planes or section cuts resets the
  // inference lock and the overlay and clears the tooltip; the others only store.
  bool ShowsHiddenGeometry() const { return hidden_geometry_; }
  bool ShowsHiddenObjects() const { return hidden_objects_; }
  bool ShowsGuides() const { return guides_; }
  bool ShowsAxes() const { return axes_; }
  int32_t GetFaceStyle() const { return face_style_; }
  bool ShowsSectionPlanes() const { return section_planes_; }
  bool ShowsSectionCuts() const { return section_cuts_; }
  bool ShowsSectionFill() const { return section_fill_; }
  void SetShowHiddenGeometry(bool show) { SetResettingFlag(hidden_geometry_, show); }
  void SetShowHiddenObjects(bool show) { SetResettingFlag(hidden_objects_, show); }
  void SetShowGuides(bool show) { SetResettingFlag(guides_, show); }
  void SetShowAxes(bool show) { axes_ = show; }
  void SetFaceStyle(int32_t style) { face_style_ = style; }
  void SetShowSectionPlanes(bool show) { SetResettingFlag(section_planes_, show); }
  void SetShowSectionCuts(bool show) { SetResettingFlag(section_cuts_, show); }
  void SetShowSectionFill(bool show) { section_fill_ = show; }

  // Inference lock: 0 none, 1 red, 2 green, 3 blue axis, 4 face, 5 perpendicular to an edge.
  void ResetInferenceLock();
  // A requested perpendicular lock (5) stores no lock; the acquired direction is kept.
  void SetInferenceLock(int32_t kind);
  // Locks the axis or perpendicular line the point lies on, else its face, else nothing.
  void SetLockFromInputPoint(const InputPoint& point);
  bool IsInferenceLocked() const;
  int32_t GetInferenceLock() const;
  const detail::InferenceState& GetInferenceState() const { return *inference_; }
  detail::InferenceState& GetInferenceState() { return *inference_; }

  // Plugin frame data.
  void SetPluginSnapTargets(std::vector<viewport::PluginSnapTarget> targets) {
    plugin_snap_targets_ = std::move(targets);
  }
  const std::vector<viewport::PluginSnapTarget>& PluginSnapTargets() const { return plugin_snap_targets_; }
  // Drops the selected ids that no new item has, keeping the order of the rest.
  void SetPluginPickableItems(std::vector<viewport::PluginPickableItem> items);
  const std::vector<viewport::PluginPickableItem>& PluginPickableItems() const { return plugin_items_; }
  // Keeps, in order, the ids that some stored item has.
  void SetPluginSelection(std::vector<std::string> ids);
  const std::vector<std::string>& GetPluginSelection() const { return plugin_selection_; }

  // Copies the view's part of the frame; the snapshot's other fields keep their values.
  void FillFrameSnapshot(drawing::FrameSnapshot& snapshot) const;
  // The model revision the query scene was built for; 0 without one.
  uint64_t QueriesRevision() const;

  // The query scene. Installing one forgets the acquired direction; dropping it also resets the lock and clears
  // the tooltip.
  void InstallQueries(std::unique_ptr<detail::QueryScene> queries);
  void InstallQueries(PreparedQueries queries);
  void DropQueries();
  detail::QueryScene* Queries() const { return queries_.get(); }
  // A fresh scene of `model`, installed; on failure the old scene stays.
  [[nodiscard]] std::expected<void, ViewportError> RebuildQueries(const model::Model& model);
  // A fresh scene of `model`, not installed: the view stays as it is until the scene is installed.
  [[nodiscard]] std::expected<PreparedQueries, ViewportError> PrepareQueries(const model::Model& model) const;
  // The scene of the changed model, sharing the geometry of unchanged contexts with the current one and updating
  // that of changed contexts; not installed either. The contexts in `adopted` take that geometry instead of
  // building their own.
  [[nodiscard]] std::expected<PreparedQueries, ViewportError> PrepareQueries(const model::Model& model,
                                                                             const model::ModelChangeSet& changes,
                                                                             AdoptedGeometries adopted = {}) const;

  // Queries on the bound scene, answering nothing instead of failing.
  // The box of what is shown inside the editing context of `path`, mapped by `transform`.
  std::optional<cgmath::BBox3<double>> ActiveContextBounds(const model::InstancePath& path,
                                                           const cgmath::Affine3<double>& transform);
  // The nearest end point within `radius` of the shown edges inside `path`; ties go to the later edge number.
  std::optional<cgmath::Point3<double>> NearestEdgeEndpoint(const cgmath::Point3<double>& point, double radius,
                                                            const model::InstancePath& path);
  // How an occurrence, text or dimension under `frame` is drawn: `transform`, turned toward the camera unless the
  // active path runs through the camera-facing instance.
  cgmath::Affine3<double> FacingTransform(const model::InstancePath& path, const cgmath::Affine3<double>& transform,
                                          const std::optional<model::FacingCameraPrefix>& frame) const;
  std::unique_ptr<PickHelper> CreatePickHelper(const model::InstancePath& path);

  // Plugin pickable items: the id of the item nearest `pointer` within 8 pixels, and the ids, in item order, of
  // the items a window (all points inside) or crossing (some part inside) rectangle takes.
  std::optional<std::string> PluginItemAt(cgmath::Point2<float> pointer) const;
  std::vector<std::string> PluginItemsInRectangle(const PickRect& rect, bool crossing) const;

  // Picking and inference search the query scene only through a bind: it checks that the scene serves `path` (valid,
  // no leaf, of the scene's model) at the model's current revision, turns camera-facing occurrences toward the
  // camera for the active path and makes hit records carry clip planes while section cuts are shown.
  [[nodiscard]] std::expected<detail::QueryScene*, ViewportError> Bind(const model::InstancePath& path);
  // What the display flags show: see detail::ViewFilter.
  bool IsPathVisible(const model::InstancePath& path) const;
  bool IsElementVisible(const model::Entity& entity) const;
  bool HidesSoftEdge(const model::Edge& edge) const;
  bool FacesPickable() const { return face_style_ != kFaceStyleWireframe; }
  // The camera, size and display flags as one pick reads them.
  detail::ViewFilter Filter() const;

  // Overlay recording: each forwards to the view's recorder.
  void ResetOverlay() { overlay_.Reset(); }
  void SetOverlayColor(const drawing::OverlayColor& color) { overlay_.SetColor(color); }
  void SetOverlayLineWidth(float width) { overlay_.SetLineWidth(width); }
  void SetOverlayLineStyle(int32_t style) { overlay_.SetLineStyle(style); }
  void SetOverlayFillStyle(int32_t style) { overlay_.SetFillStyle(style); }
  // The on-top flag that each later world-space shape carries.
  void SetOverlayStyleFlag(bool flag) { overlay_.SetOnTop(flag); }
  void SetOverlayScreenPlace(const drawing::ScreenPlacement& placement) { overlay_.SetScreenPlacement(placement); }
  void DrawOverlayPrimitives(int32_t kind, std::span<const cgmath::Point3<double>> points) {
    overlay_.AddWorldPath(kind, points);
  }
  void DrawOverlayScreenPrimitives(int32_t kind, std::span<const cgmath::Point2<float>> points) {
    overlay_.AddScreenPath(kind, points);
  }
  void DrawOverlayLines(std::span<const cgmath::Point3<double>> points) { overlay_.AddLineList(points); }
  void DrawOverlayLineStrip(std::span<const cgmath::Point3<double>> points) { overlay_.AddLineStrip(points); }
  void DrawOverlayInfiniteLines(std::span<const drawing::OverlayLine> lines) { overlay_.AddSegments(lines); }
  void DrawOverlayPoints(std::span<const cgmath::Point3<double>> points, float size) {
    overlay_.AddPoints(points, size);
  }
  void DrawOverlayLabel(cgmath::Point2<float> position, std::string text) {
    overlay_.AddLabel(position, std::move(text));
  }
  void DrawOverlayDrawable(drawing::OverlayImage image) { overlay_.AddDrawable(std::move(image)); }
  const drawing::OverlayCommands& OverlayCommands() const { return overlay_.GetCommands(); }
  const drawing::OverlayRecorder& Overlay() const { return overlay_; }
  // The recorder itself, for the drawing target's shape recorders, which write into any recorder.
  drawing::OverlayRecorder& Overlay() { return overlay_; }

 protected:
  ToolView();
  ~ToolView() override;
  ToolView(ToolView&&) noexcept;
  ToolView& operator=(ToolView&&) noexcept;

 private:
  std::expected<Projection, ViewportError> MakeProjection() const { return Projection::Create(camera_, size_); }
  void SetResettingFlag(bool& flag, bool value);

  camera::Camera camera_;
  cgmath::Size<int32_t> size_;
  cgmath::Size<int32_t> framebuffer_size_;
  float pixel_scale_ = 1;
  std::unique_ptr<detail::QueryScene> queries_;
  std::unique_ptr<detail::InferenceState> inference_;
  drawing::OverlayRecorder overlay_;
  std::string tooltip_;
  bool hidden_geometry_ = false;
  bool hidden_objects_ = false;
  bool guides_ = true;
  bool axes_ = true;
  int32_t face_style_ = kFaceStyleShaded;
  bool section_planes_ = true;
  bool section_cuts_ = true;
  bool section_fill_ = true;
  // Empty until the session sets the path of the editing context (there is no model before).
  std::optional<model::InstancePath> active_path_;
  std::vector<viewport::PluginSnapTarget> plugin_snap_targets_;
  std::vector<viewport::PluginPickableItem> plugin_items_;
  std::vector<std::string> plugin_selection_;
};

// The view the document session owns: a ToolView with construction, move and destruction.
class View : public ToolView {
 public:
  View() = default;
  View(View&&) noexcept = default;
  View& operator=(View&&) noexcept = default;
  ~View() override = default;
};

}  // namespace viewport
