// The handle of one drawing context: the root context or a component definition's contents.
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
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "model/ElementCursor.h"
#include "model/EntityType.h"
#include "model/ModelError.h"
#include "model/PasteUse.h"
#include "model/TextStyle.h"

namespace model {

class ComponentDefinition;
class ComponentInstance;
class Curve;
class DrawingElement;
class Edge;
struct EdgeInsertionResult;
class Entity;
class EntitySnapshot;
class Face;
class Group;
class Guide;
class LinearDimension;
class Loop;
struct MeshPolygon;
struct MeshSoftening;
class Material;
class ModelOperation;
struct FaceFill;
class SectionPlane;
class Text;
class Vertex;

struct BevelOptions;

namespace detail {
class ModelState;
struct ExtrudeFacesPlanData;
struct BevelPlanData;
}  // namespace detail

// A planned multi-face extrusion: immutable, shared, and fitting the model only until its next change.
using FaceExtrusionPlan = std::shared_ptr<const detail::ExtrudeFacesPlanData>;

// A small value that never keeps its model alive and reads the context's current contents on every call. Lists
// come out ascending by id and skip entries that no longer resolve; all are empty when the model is gone.
class Entities {
 public:
  Entities(std::weak_ptr<detail::ModelState> state, uint64_t context) : state_(std::move(state)), context_(context) {}

  const std::weak_ptr<detail::ModelState>& GetState() const { return state_; }
  uint64_t GetContext() const { return context_; }

  // The context is live; false when the model is gone or the index is beyond the context table.
  bool IsValid() const;

  // Edges, faces, component instances and groups, each handle of its record's type; empty for a context that is
  // not live.
  std::vector<DrawingElement> GetElements() const;
  std::vector<Vertex> GetVertices() const;
  std::vector<Guide> GetGuides() const;
  std::vector<Text> GetTexts() const;
  std::vector<LinearDimension> GetDimensions() const;
  std::vector<SectionPlane> GetSectionPlanes() const;
  std::vector<Edge> GetEdges() const;
  std::vector<Loop> GetLoops() const;
  std::vector<Face> GetFaces() const;
  std::vector<ComponentInstance> GetInstances() const;
  std::vector<Group> GetGroups() const;

  std::optional<SectionPlane> GetActiveSectionPlane() const;
  // The bounds the last derived-data rebuild left; absent for an empty context or one that is not live.
  std::optional<cgmath::BBox3<double>> GetBounds() const;
  // A cursor over the component instances and groups, placed on the first.
  ElementCursor GetContainers() const;
  // Whether the entity lives directly in this context (not in a nested one).
  bool Contains(const Entity& entity) const;

  // Annotation creators: each adds one visible annotation on no layer to this context inside the active operation.
  // Code 4 for an operation that is not the model's active one, and code 4 with the creator's own message for a
  // context that is not live or an argument it refuses.
  // A zero direction makes a guide point; any other is kept as given, but not shorter than 1e-12.
  [[nodiscard]] std::expected<Guide, ModelError> AddGuide(const ModelOperation& operation,
                                                          const cgmath::Point3<double>& position,
                                                          const cgmath::Vector3<double>& direction) const;
  // A leader text: a non-empty label, a finite point and leader and a valid style.
  [[nodiscard]] std::expected<Text, ModelError> AddText(const ModelOperation& operation, std::string label,
                                                        const cgmath::Point3<double>& point,
                                                        const cgmath::Vector3<double>& leader, TextStyle style) const;
  // A screen text at a finite screen position.
  [[nodiscard]] std::expected<Text, ModelError> AddScreenText(const ModelOperation& operation, std::string label,
                                                              const cgmath::Point2<double>& screen_position,
                                                              TextStyle style) const;
  // Keeps the part of `offset` perpendicular to the measured segment; the ends must be more than 1e-9 apart.
  [[nodiscard]] std::expected<LinearDimension, ModelError> AddLinearDimension(const ModelOperation& operation,
                                                                              const cgmath::Point3<double>& start,
                                                                              const cgmath::Point3<double>& end,
                                                                              const cgmath::Vector3<double>& offset,
                                                                              std::string text) const;
  // The normal is made unit; a new section plane is not active.
  [[nodiscard]] std::expected<SectionPlane, ModelError> AddSectionPlane(const ModelOperation& operation,
                                                                        const cgmath::Plane3<double>& plane,
                                                                        std::string name, std::string symbol) const;

  // The vertices where inserted segments met other geometry, gathered over one or more insertions.
  struct CrossingLog {
    // Vertices inside a segment where a new edge meets another piece of it, in order along the segment.
    std::vector<Vertex> vertices;
    // Whether the first and the last piece of the latest segment is a new edge.
    bool starts_new = false;
    bool ends_new = false;
  };

  // Draws a straight edge from `start` to `end` into this context: it splits and is split by the geometry it
  // meets, faces it crosses are split, loops it closes are filled as `fill` says, and curves it breaks stay
  // curves in their unbroken runs.
  [[nodiscard]] std::expected<EdgeInsertionResult, ModelError> AddEdge(const ModelOperation& operation,
                                                                       const cgmath::Point3<double>& start,
                                                                       const cgmath::Point3<double>& end,
                                                                       std::optional<Material> material,
                                                                       const FaceFill& fill) const;
  // Draws the polyline through `points` (two or more) as AddEdge draws each of its segments in turn, all or
  // nothing; the faces and edges come out as drawing the segments one by one leaves them, though the new faces may
  // be numbered otherwise. Returns the edges with both ends on one segment by model::OnSegment, segment by segment
  // from the polyline's first point to its last.
  [[nodiscard]] std::expected<EdgeInsertionResult, ModelError> AddEdges(const ModelOperation& operation,
                                                                        std::span<const cgmath::Point3<double>> points,
                                                                        std::optional<Material> material,
                                                                        const FaceFill& fill) const;
  // Draws a polyline through `points` as edges that merge with the geometry like AddEdge's, and chains the new
  // ones into curves: a stretch over edges of an existing curve interrupts the new curve, and curves the stroke
  // joins, leaves or crosses are broken into their runs. With `recognize_circle`, a closed stroke whose points all
  // lie on one circle becomes a full arc curve. Returns the edges of every new curve, curve by curve in chain order.
  // All or nothing.
  [[nodiscard]] std::expected<EdgeInsertionResult, ModelError> AddCurve(const ModelOperation& operation,
                                                                        std::span<const cgmath::Point3<double>> points,
                                                                        bool recognize_circle,
                                                                        const FaceFill& fill) const;
  // Joins edges of this context that form one chain without branches, given in any order, into a new curve whose
  // edges run head to tail (edges against the chain are turned round; their faces keep their orientation). The
  // edges leave the curves they were in, which keep their remaining runs.
  [[nodiscard]] std::expected<Curve, ModelError> WeldEdges(const ModelOperation& operation,
                                                           std::span<const Edge> edges) const;
  // Fills the planar regions bounded by `edge` that have no face yet and returns the new faces.
  [[nodiscard]] std::expected<std::vector<Face>, ModelError> FindFaces(const ModelOperation& operation,
                                                                       const Edge& edge) const;
  // Fills the planar regions bounded only by `edges` and returns the new faces; all or nothing.
  [[nodiscard]] std::expected<std::vector<Face>, ModelError> MakeFaces(const ModelOperation& operation,
                                                                       std::span<const Edge> edges) const;
  // Splits `edge` into `segments` equal edges (2 to kMaxEdgeDivisions) and returns them from its start to its
  // end; all or nothing.
  static constexpr int kMaxEdgeDivisions = 1000;
  [[nodiscard]] std::expected<std::vector<Edge>, ModelError> DivideEdge(const ModelOperation& operation,
                                                                        const Edge& edge, int segments) const;
  // Plans pushing or pulling `faces` of this context by `distance` along their normals, measured in the frame that
  // `transform` (finite and invertible) carries this context into; writes nothing and needs no operation. Faces
  // that share an edge move together as one sheet turned to one side: the reference face's when it is among them,
  // else their majority's. `separate_faces` parts sheets where faces meet at an angle. Refused with the model
  // unchanged when faces would fold back, turn over or run into other geometry.
  [[nodiscard]] std::expected<FaceExtrusionPlan, ModelError> PlanFaceExtrusion(
      std::span<const Face> faces, double distance, bool separate_faces, const cgmath::Affine3<double>& transform,
      const std::optional<Face>& reference_face) const;
  // Plans rounding, chamfering or beveling `edges` of this context (repeats count once), measured in the frame that
  // `transform` carries this context into; writes nothing and needs no operation. The Bevel profile takes one
  // reference face per edge, the others ignore `reference_faces`. The plan (model/Bevel.h) holds the faces the bevel
  // replaces and creates and the preview of its new surfaces.
  [[nodiscard]] std::expected<std::shared_ptr<const detail::BevelPlanData>, ModelError> PlanBevel(
      std::span<const Edge> edges, const BevelOptions& options, const cgmath::Affine3<double>& transform,
      std::span<const Face> reference_faces) const;
  // Writes a plan of PlanBevel into this context inside the active operation. Refused with code 4 "bevel plan is
  // expired, foreign or stale", the model untouched, for no plan, a plan of another model or context, or one made
  // before the model's last edit, commit, undo or redo.
  [[nodiscard]] std::expected<void, ModelError> ApplyBevel(
      const ModelOperation& operation, const std::shared_ptr<const detail::BevelPlanData>& plan) const;
  // PlanBevel, then ApplyBevel.
  [[nodiscard]] std::expected<void, ModelError> Bevel(const ModelOperation& operation, std::span<const Edge> edges,
                                                      const BevelOptions& options,
                                                      const cgmath::Affine3<double>& transform,
                                                      std::span<const Face> reference_faces) const;
  // Sweeps `edges` along `offset`: a side edge from each of their vertices, a moved copy of each edge and the face
  // between an edge and its copy; no cap. Returns the context's new faces, those the new edges split included; all
  // or nothing.
  [[nodiscard]] std::expected<std::vector<Face>, ModelError> ExtrudeEdges(const ModelOperation& operation,
                                                                          std::span<const Edge> edges,
                                                                          const cgmath::Vector3<double>& offset) const;

  // Moves elements of this context by `transformation` (finite, invertible), in this context's coordinates: the
  // vertices of vertices, edges and faces (each vertex once), group and instance placements, guides and
  // annotations. Faces a partial move bends are folded into planar faces, arcs stay arcs only when moved whole by a
  // rotation, texts and dimensions pinned at moved vertices follow them, textured faces moved whole keep their
  // texture in place, and a mirror turns the faces it moves whole over so that they keep facing outward. Refused
  // with nothing changed when a result is not finite, an edge would collapse or a bent face cannot be folded.
  [[nodiscard]] std::expected<void, ModelError> TransformEntities(const ModelOperation& operation,
                                                                  std::span<const DrawingElement> elements,
                                                                  const cgmath::Affine3<double>& transformation) const;

  // Joins straight edges that meet alone at one of `vertices` (every vertex of the context when empty), run on in
  // one direction, bound the same faces and carry the same properties; the vertex and the second edge go. Repeats
  // until nothing more joins and returns the number of vertices removed.
  [[nodiscard]] std::expected<uint64_t, ModelError> MergeCollinearEdges(const ModelOperation& operation,
                                                                        std::span<const Vertex> vertices) const;
  // Joins `merged` into `kept`, which stays where it is; refused with nothing changed when an edge would shrink
  // to a point or a face would pinch, bend, degenerate, cross itself, get invalid holes or coincide with another.
  [[nodiscard]] std::expected<void, ModelError> MergeVertices(const ModelOperation& operation, const Vertex& kept,
                                                              const Vertex& merged) const;
  // Moves each of `vertices` by the offset at the same index. Texts and dimensions pinned at a moved vertex follow
  // it, faces bent out of their plane are folded into planar faces, and an arc stays an arc only when all its
  // vertices move alike. Refused with nothing changed when an edge would collapse or a face would lose its normal,
  // get invalid holes or could not be folded.
  [[nodiscard]] std::expected<void, ModelError> MoveVertices(const ModelOperation& operation,
                                                             std::span<const Vertex> vertices,
                                                             std::span<const cgmath::Vector3<double>> offsets) const;

  // Erases edges of this context (each once; every edge of a curve goes with any of them), heals the faces that
  // met at them, joins collinear edges left meeting at their ends and deletes end vertices no edge reaches.
  [[nodiscard]] std::expected<void, ModelError> EraseEdges(const ModelOperation& operation,
                                                           std::span<const Edge> edges) const;
  // Erases faces (without their edges), groups, instances, guides, texts, dimensions and section planes of this
  // context directly and its edges through EraseEdges, all or nothing; other kinds are refused.
  [[nodiscard]] std::expected<void, ModelError> EraseElements(const ModelOperation& operation,
                                                              std::span<const DrawingElement> elements) const;
  // Erases one entity that lives directly in this context by the rules of its kind: an edge as EraseEdges does,
  // a vertex only when no edge uses it, a curve leaving its edges plain; loops and edge uses are refused.
  [[nodiscard]] std::expected<void, ModelError> EraseEntity(const ModelOperation& operation,
                                                            const Entity& entity) const;

  // Recreates the snapshot's elements in this context, placed by `transformation` (finite, invertible), and
  // returns them: the selected ones first, then the other captured elements of the source context. Materials,
  // layers and component definitions are reused by identity, layers also by name, and remembered per model in the
  // snapshot; groups get copies of their definitions. Pasted geometry is not integrated with what is there.
  // A spent snapshot is refused with code kInvalidState.
  [[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> PasteEntities(
      const ModelOperation& operation, const EntitySnapshot& snapshot, const cgmath::Affine3<double>& transformation,
      PasteUse use = PasteUse::kRepeatable) const;

  // Adds an indexed polygon mesh as it is, without merging it with the context's geometry: corners with one index
  // share a vertex, planar polygons become one face each, others must be convex and become soft-edged fans.
  // Refused with nothing added when a polygon is degenerate, crosses itself or passes a corner twice. The new
  // faces come back in polygon order.
  [[nodiscard]] std::expected<std::vector<Face>, ModelError> AddMesh(const ModelOperation& operation,
                                                                     std::span<const cgmath::Point3<double>> points,
                                                                     std::span<const MeshPolygon> polygons,
                                                                     const MeshSoftening& softening) const;

  // Moves `elements` (edges, faces, instances, groups, guides and annotations of this context; repeats count once)
  // into the contents of a new definition placed here by a new group or component instance (`kind`) at the
  // identity. Faces bring their boundaries and edges their vertices; an edge or vertex that geometry staying
  // behind also uses is duplicated, and curves crossing the cut are split into the runs on either side.
  [[nodiscard]] std::expected<DrawingElement, ModelError> MakeContainer(const ModelOperation& operation,
                                                                        std::span<const DrawingElement> elements,
                                                                        EntityType kind, std::string name) const;
  // MakeContainer as a group, whose definition is unnamed.
  [[nodiscard]] std::expected<Group, ModelError> MakeGroup(const ModelOperation& operation,
                                                           std::span<const DrawingElement> elements) const;
  // MakeContainer as a component instance of a definition called `name`.
  [[nodiscard]] std::expected<ComponentInstance, ModelError> MakeComponent(const ModelOperation& operation,
                                                                           std::span<const DrawingElement> elements,
                                                                           std::string name) const;
  // A new group with empty contents, placed at the identity.
  [[nodiscard]] std::expected<Group, ModelError> AddGroup(const ModelOperation& operation) const;
  // Places a new instance of `definition` (a live definition of this model that no group uses) here through a
  // finite invertible `transformation`; refused when the definition would end up containing itself.
  [[nodiscard]] std::expected<ComponentInstance, ModelError> AddInstance(
      const ModelOperation& operation, const ComponentDefinition& definition,
      const cgmath::Affine3<double>& transformation) const;
  // Replaces groups and component instances of this context (repeats count once) with their contents placed by
  // their transformations and returns what took their place, container by container: its guides, its annotations,
  // then its other elements. New elements take the container's hidden flag, and its layer and material where they
  // have none; the pasted geometry splits and is split where it touches existing geometry. Definitions stay.
  [[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> Explode(
      const ModelOperation& operation, std::span<const DrawingElement> containers) const;
  // Makes one copy of `elements` (edges, faces, groups, instances, guides and annotations of this context; repeats
  // count once) per transformation, each from the source elements. A copy duplicates the records the elements stand
  // on (face boundaries, vertices, whole curves); copied groups and instances keep their definitions. The copies
  // split and are split where they touch existing geometry; returns what now stands for them, geometry first and
  // then the guide and annotation copies by transformation. All or nothing.
  [[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> CopyEntities(
      const ModelOperation& operation, std::span<const DrawingElement> elements,
      std::span<const cgmath::Affine3<double>> transformations) const;
  [[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> CopyEntities(
      const ModelOperation& operation, std::span<const DrawingElement> elements,
      const cgmath::Affine3<double>& transformation) const;

 private:
  // CopyEntities once any element is a guide or annotation: those are copied by transforming their payloads, the
  // rest through CopyEntities.
  [[nodiscard]] std::expected<std::vector<DrawingElement>, ModelError> CopyAnnotations(
      const ModelOperation& operation, std::span<const DrawingElement> elements,
      std::span<const cgmath::Affine3<double>> transformations) const;
  // An insertion without the curve repair; the vertices it crosses are appended to `log`.
  [[nodiscard]] std::expected<EdgeInsertionResult, ModelError> InsertEdgeKeepingCurves(
      const ModelOperation& operation, const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
      std::optional<Material> material, const FaceFill& fill, CrossingLog& log) const;

  std::weak_ptr<detail::ModelState> state_;
  uint64_t context_;
};

}  // namespace model
