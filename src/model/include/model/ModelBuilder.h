// Assembles a whole model in bulk, without history, and hands it over validated as a model.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/Color.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ContextCapacity.h"
#include "model/ContextContents.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/ImageTexture.h"
#include "model/Layer.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/Material.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelError.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"
#include "model/SectionPlane.h"
#include "model/SunSettings.h"
#include "model/Text.h"
#include "model/TextStyle.h"
#include "model/TexturePlacement.h"
#include "model/Vertex.h"

namespace model {

namespace detail {
class BulkContextBuild;
}  // namespace detail

// A built model and how many of its faces had their holes merged.
struct NormalizedModel {
  Model model;
  uint64_t faces_normalized = 0;
};

// File readers and importers add settings, materials, layers, definitions and the contents of every drawing
// context, then call Build. Steps write records directly (no operation, journal or undo entry) in the order of
// the calls, so a step can only name handles that earlier steps returned; every handle a step returns stays valid
// in the built model. Steps check no geometry: Build runs the whole-model validator.
//
// A handle or context of another model does not stop a creation step: the record is still made (joining no list
// when its context is foreign), the first such problem is kept, and NormalizeFaces and Build return it.
class ModelBuilder {
 public:
  // `unit` is the length unit index (4 metres); the counts only reserve capacity.
  explicit ModelBuilder(uint32_t unit = 4, uint64_t definitions = 0, uint64_t materials = 0, uint64_t extra = 0,
                        const ContextCapacity& root = {});
  ModelBuilder(ModelBuilder&&) noexcept;
  ModelBuilder& operator=(ModelBuilder&&) noexcept;
  ~ModelBuilder();

  // Model-wide settings; a refused value leaves the model as it was.
  [[nodiscard]] std::expected<void, ModelError> SetUnitSettings(const units::UnitSettings& units);
  // Refused whole when any scene lacks a usable camera.
  [[nodiscard]] std::expected<void, ModelError> SetScenes(std::vector<Scene> scenes);
  [[nodiscard]] std::expected<void, ModelError> SetSceneTransition(const SceneTransition& transition);
  [[nodiscard]] std::expected<void, ModelError> SetSun(const SunSettings& sun);
  // Document-level plugin data.
  [[nodiscard]] std::expected<void, ModelError> SetPluginData(std::string plugin, std::string data);

  // `texture` holds the encoded image and the size of one repeat in metres. A texture no material may hold (an
  // image of 0 bytes or more than 32 MiB, a repeat size that is not positive and finite) is kept as the pending
  // problem, which NormalizeFaces and Build return.
  Material AddMaterial(std::string name, Color color, std::optional<ImageTexture> texture = std::nullopt);
  [[nodiscard]] std::expected<void, ModelError> SetMaterialFinish(const Material& material, double metallic,
                                                                  double roughness);
  // `kind` is a MaterialMapKind number; no image clears the slot.
  [[nodiscard]] std::expected<void, ModelError> SetMaterialMap(const Material& material, uint32_t kind,
                                                               std::optional<std::vector<uint8_t>> image);
  Layer AddLayer(std::string name, Color color, bool visible);
  // Appends the definition's own live drawing context.
  ComponentDefinition AddComponentDefinition(std::string name, const ContextCapacity& capacity = {});
  void SetDefinitionFacingCamera(const ComponentDefinition& definition, bool facing);
  Entities RootEntities() const;

  // Plugin data on faces, edges, groups, component instances, definitions and materials; the three differ only
  // in how a foreign entity is reported.
  [[nodiscard]] std::expected<void, ModelError> SetContainerPluginData(const Entity& entity, std::string plugin,
                                                                       std::string data);
  [[nodiscard]] std::expected<void, ModelError> SetDefinitionPluginData(const Entity& entity, std::string plugin,
                                                                        std::string data);
  [[nodiscard]] std::expected<void, ModelError> SetMaterialPluginData(const Entity& entity, std::string plugin,
                                                                      std::string data);

  // Drawing-context contents. Each step appends one record to `context` and fills the back-references of the
  // records it names (an edge's curve, an edge use's loop and face, a loop's face).
  Vertex AddVertex(Entities context, const cgmath::Point3<double>& position);
  Edge AddEdge(Entities context, Vertex start, Vertex end, std::optional<Material> material, bool soft, bool smooth,
               bool hidden);
  Curve AddCurve(Entities context, std::span<const Edge> edges);
  // Angles in radians from `x_axis` about `normal`.
  ArcCurve AddArcCurve(Entities context, std::span<const Edge> edges, const cgmath::Point3<double>& center,
                       double radius, const cgmath::Vector3<double>& normal, const cgmath::Vector3<double>& x_axis,
                       double start_angle, double end_angle, bool is_circle);
  EdgeUse AddEdgeUse(Entities context, Edge edge, bool reversed);
  Loop AddLoop(Entities context, std::span<const EdgeUse> edge_uses);
  // The outer loop first.
  Face AddFace(Entities context, std::span<const Loop> loops, std::optional<Material> material, bool hidden,
               std::optional<UvTransform> uv_transform);
  ComponentInstance AddComponentInstance(Entities context, std::string name, const ComponentDefinition& definition,
                                         const cgmath::Affine3<double>& transformation,
                                         std::optional<Material> material, bool hidden);
  Group AddGroup(Entities context, std::string name, const ComponentDefinition& definition,
                 const cgmath::Affine3<double>& transformation, std::optional<Material> material, bool hidden);
  // A zero direction makes a guide point.
  Guide AddGuide(Entities context, const cgmath::Point3<double>& position, const cgmath::Vector3<double>& direction,
                 bool hidden);
  // `screen_position` is present for a screen text.
  Text AddText(Entities context, std::string text, const cgmath::Point3<double>& point,
               const cgmath::Vector3<double>& leader, std::optional<cgmath::Point2<double>> screen_position,
               bool hidden, TextStyle style);
  // Keeps the part of `offset` perpendicular to the measured segment.
  LinearDimension AddLinearDimension(Entities context, const cgmath::Point3<double>& start,
                                     const cgmath::Point3<double>& end, const cgmath::Vector3<double>& offset,
                                     std::string text, bool hidden);
  SectionPlane AddSectionPlane(Entities context, const cgmath::Point3<double>& point,
                               const cgmath::Vector3<double>& normal, std::string name, std::string symbol, bool active,
                               bool hidden);
  [[nodiscard]] std::expected<void, ModelError> SetElementLayer(const Entity& element, const Entity& layer);
  // Adds an indexed polygon mesh as Entities::AddMesh does, refused as it refuses with nothing added, and makes the
  // same records with the same ids; they are placed from several threads. Returns the number of faces made.
  [[nodiscard]] std::expected<uint64_t, ModelError> AddMesh(Entities context,
                                                            std::span<const cgmath::Point3<double>> points,
                                                            std::span<const MeshPolygon> polygons,
                                                            const MeshSoftening& softening);
  // Vertices, then edges, as AddVertex and AddEdge make them one at a time in list order, placed from several
  // threads; the ids of each kind follow the returned ones. `context` must be this builder's, and an edge naming a
  // vertex beyond the list stops the program.
  ContentIds AddVerticesAndEdges(Entities context, std::span<const cgmath::Point3<double>> vertices,
                                 std::span<const ContentEdge> edges);
  // Faces as AddEdgeUse, AddLoop, AddFace and SetElementLayer make them one face at a time: per face, each loop's
  // edge uses then the loop, then the face. `use_counts` gives each loop's number of uses, loop after loop of face
  // after face, and `edge_uses` those uses in the same order. The edges are those of `ids`, which this context's
  // AddVerticesAndEdges returned; counts that do not add up or an edge beyond them stop the program. Returns the
  // last face's id, none without faces.
  EntityId AddFacesWithLoops(Entities context, const ContentIds& ids, std::span<const uint32_t> use_counts,
                             std::span<const ContentEdgeUse> edge_uses, std::span<const ContentFace> faces);

  // Validates the model (holes not yet tested against each other), normalises the holes of every face and returns
  // how many faces it changed.
  [[nodiscard]] std::expected<uint64_t, ModelError> NormalizeFaces();
  // The first pending problem, else the validator's first error (the builder then stays usable); otherwise the
  // finished model. After success the builder holds nothing and may only be destroyed.
  [[nodiscard]] std::expected<Model, ModelError> Build();
  // NormalizeFaces, then Build, with the model validated once: the normalisation's checks are the ones Build makes.
  [[nodiscard]] std::expected<NormalizedModel, ModelError> BuildWithNormalizedFaces();

 private:
  friend class detail::BulkContextBuild;
  struct Impl;
  // Build's steps after the validation, which left the owner table set.
  std::expected<Model, ModelError> HandOver();
  // The builder's state while it is building; a builder that handed its model over (or was moved from) holds none,
  // and any step on it fails the CHECK.
  Impl& Building() const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace model
