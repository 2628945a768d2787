// The handle of a planar face: an outer loop and any holes, its material and how a texture lies on it.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/Color.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model {

class Entities;
class ExtrusionPlan;
class Loop;
class Material;
class ModelOperation;
struct ExtrusionResult;

namespace detail {
struct ExtrudePreparationData;
}  // namespace detail

// A face's use of a smooth edge.
struct SmoothEdgeUse {
  EntityId edge;
  bool reversed = false;  // the loop runs from the edge's end to its start
  uint32_t loop = 0;      // the loop's place in the face's loops: 0 is the outer loop
};

class Face : public DrawingElement {
 public:
  Face(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kFace) {}

  // Reads expect a live face.

  // The loops in stored order, the outer loop first.
  std::vector<Loop> GetLoops() const;
  // Appends the face's uses of smooth edges in loop order: what smooth shading reads of a face, read without a
  // handle for every loop and use, as a million-face mesh needs.
  void AppendSmoothEdgeUses(std::vector<SmoothEdgeUse>& uses) const;
  // The first loop; every face is made with one.
  Loop GetOuterLoop() const;
  // One polygon per loop, in loop order: the start vertex of each edge use, repeats of the previous vertex and a
  // closing repeat of the first dropped, each carried through `transform`.
  std::vector<std::vector<cgmath::Point3<double>>> LoopPolygons(const cgmath::Affine3<double>& transform) const;
  // The same, appending to `smooth_uses` what AppendSmoothEdgeUses appends: one walk of the loops for both.
  std::vector<std::vector<cgmath::Point3<double>>> LoopPolygons(const cgmath::Affine3<double>& transform,
                                                                std::vector<SmoothEdgeUse>& smooth_uses) const;
  // The outer loop's area minus the holes' after `transform`, never below 0.
  double GetArea(const cgmath::Affine3<double>& transform) const;
  // The unit front normal (right-handed about the outer loop), absent for a degenerate face.
  std::optional<cgmath::Vector3<double>> GetNormal() const;
  // Made from the stored id without resolving it.
  std::optional<Material> GetMaterial() const;
  // The material's colour, opaque white without one.
  Color GetColor() const;
  // One repeat of the material's texture; (1, 1) without a textured material.
  TextureSize GetTextureSize() const;
  std::optional<UvTransform> GetUvTransform() const;
  // The texture coordinates, in repeats of the image, that a point of the face's plane shows.
  cgmath::Point2<double> GetTextureCoordinates(const cgmath::Point3<double>& point) const;
  // The placement that keeps the texture on the same points once the face is reversed.
  std::optional<UvTransform> GetReversedUvTransform() const;
  std::optional<std::string> GetPluginData(std::string_view plugin) const;
  std::map<std::string, std::string, std::less<>> GetAllPluginData() const;

  // Edits inside the model's active operation.

  // Swaps front and back: every loop runs the other way; the texture stays where it was.
  [[nodiscard]] std::expected<void, ModelError> Reverse(const ModelOperation& operation) const;
  // Stores the placement as given (absent clears it); it must be finite and invertible.
  [[nodiscard]] std::expected<void, ModelError> SetUvTransform(const ModelOperation& operation,
                                                               const std::optional<UvTransform>& placement) const;
  // Solves the placement from one to four pins and stores it (absent when it is the default projection).
  [[nodiscard]] std::expected<void, ModelError> PositionTexture(const ModelOperation& operation,
                                                                std::span<const TexturePin> pins) const;

  // Push/pull along the face's normal (model/ExtrusionPlan.h). `transform` carries the face's drawing context into
  // the planning frame (the editing path's world transform for the tool, the identity for scripts); distances and
  // previews are in that frame.

  // Analyses the face and its neighbourhood once per gesture; plan distances with PlanPreparedExtrusion.
  [[nodiscard]] std::expected<std::shared_ptr<const detail::ExtrudePreparationData>, ModelError> PrepareExtrusion(
      const cgmath::Affine3<double>& transform) const;
  // Prepares and plans one distance in a single call.
  [[nodiscard]] std::expected<ExtrusionPlan, ModelError> PlanExtrusion(double distance,
                                                                       const cgmath::Affine3<double>& transform) const;
  // Publishes a plan of this face inside the active operation; a plan fits only until the next edit.
  [[nodiscard]] std::expected<ExtrusionResult, ModelError> ApplyExtrusionPlan(const ModelOperation& operation,
                                                                              const ExtrusionPlan& plan) const;
  // Plans and applies in one call.
  [[nodiscard]] std::expected<ExtrusionResult, ModelError> Extrude(const ModelOperation& operation, double distance,
                                                                   const cgmath::Affine3<double>& transform) const;
  // Sweeps the face along `direction` (in the context's frame) into side faces and a moved copy, inside the active
  // operation; a face joined to others moves only towards its front.
  [[nodiscard]] std::expected<ExtrusionResult, ModelError> ExtrudeAlong(const Entities& context,
                                                                        const ModelOperation& operation,
                                                                        const cgmath::Vector3<double>& direction) const;

  // Sweep along a path of two or more points in the face's context; the path is closed when it ends on its first
  // point. The face's boundary traces side faces, an open path gets a cap at each end, and the swept solid trims
  // the flat faces the path is drawn on.

  // The polygons of the faces the sweep would create, in creation order, without touching the model.
  [[nodiscard]] std::expected<std::vector<std::vector<std::vector<cgmath::Point3<double>>>>, ModelError> PrepareSweep(
      std::span<const cgmath::Point3<double>> path) const;
  // Plans the same sweep again inside the active operation and publishes it; the face is gone afterwards.
  [[nodiscard]] std::expected<void, ModelError> Sweep(const ModelOperation& operation,
                                                      std::span<const cgmath::Point3<double>> path) const;
};

}  // namespace model
