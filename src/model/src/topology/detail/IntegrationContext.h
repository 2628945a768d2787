// The working state of one geometry integration: copies of the input taken before anything changes, the pieces of
// the input left as they are, and what taking the rest out and putting it back produced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PlanarPolygon.h"
#include "model/DrawingElement.h"
#include "model/IdHash.h"
#include "model/ModelError.h"
#include "topology/detail/InputItemSearch.h"
#include "topology/detail/InputPieces.h"

namespace model::detail {

class ModelState;

// Which caller integrates, which decides where nearby faces are searched and what happens to stray faces.
enum class IntegrationMode : int32_t {
  kSolidResult = 0,   // a solid boolean's result: nearby faces in the holes of the input faces; strays kept
  kIntersection = 1,  // intersect faces: nearby faces around the input edges; strays deleted
  kCopy = 2,          // copied entities: as intersection, but a copied outline keeps the face it closes
};

struct InputFaceCopy {
  EntityId face;
  FaceRecord record;
  PolygonSet polygons;  // outer loop first; read once needed, and for every face kept as input
  bool polygons_read = false;
};

struct InputEdgeCopy {
  EntityId edge;
  EdgeRecord record;
  Point3 start_point;
  Point3 end_point;
};

// Lives for one integration. Building it opens the integration's edit scope; destroying it without finishing the
// writer rolls back every change of the integration. Records are read through the writer.
struct IntegrationContext {
  IntegrationContext(const std::shared_ptr<ModelState>& model_state, uint64_t context_index, IntegrationMode run_mode);
  IntegrationContext(const IntegrationContext&) = delete;
  IntegrationContext& operator=(const IntegrationContext&) = delete;

  // Inputs and result.

  // Copies the faces and edges among `elements` (other kinds are only carried to the result), the curves of the
  // edges and the edges' end vertices.
  void GatherInputs(std::span<const DrawingElement> elements);
  // Marks the vertices of the connected pieces of the input that stay exactly as they are: those joined to a face
  // whose polygon is not valid, and those whose grown bounds meet only their own face-bounding edges and faces.
  void FindUntouchedComponents();
  // Drops the copies of what stays: edges starting at an untouched vertex, faces whose first vertex is untouched,
  // untouched vertices, and curves that hold a dropped edge; reads the loops of the faces that remain.
  void DropUntouchedGeometry();
  // Fails when taking out what remains would leave something behind: a remaining vertex with an edge that is not a
  // remaining input, or a remaining edge used by a face that is not a remaining input.
  [[nodiscard]] std::expected<void, ModelError> CheckWholeComponents() const;
  // `elements` in order, each replaced edge or face by what replaced it, each id once; elements that went without
  // a replacement are left out.
  [[nodiscard]] std::vector<DrawingElement> CollectResult(std::span<const DrawingElement> elements) const;

  // Reads the loops of a face copy, once.
  void ReadPolygons(InputFaceCopy& copy) const;
  // Whether a piece of the input (its number in `pieces` and the box of its vertices) meets nothing but its own
  // face-bounding edges and its own faces. A piece `clear` of the rest of the context searches only the input,
  // through `input_search`, which is built on first use.
  [[nodiscard]] bool IsIsolated(uint32_t piece, const cgmath::BBox3<double>& vertex_box, bool clear,
                                std::optional<InputItemSearch>& input_search);
  [[nodiscard]] bool IsInputFace(EntityId face) const { return std::ranges::binary_search(input_faces, face); }
  [[nodiscard]] bool IsUntouched(EntityId vertex) const;
  [[nodiscard]] bool BoundsInputFace(EntityId edge) const;
  // The first vertex of the input face's outer loop; none for another face or one without an outer loop.
  [[nodiscard]] EntityId FirstVertexOf(EntityId face) const;

  // Re-insertion of edges and curves.

  // Notes the valid existing faces near the input, before anything changes.
  void CollectNearbyFaces();
  // Deletes the remaining input and inserts every input edge again with face splitting; fails with the insertion's
  // error.
  [[nodiscard]] std::expected<void, ModelError> ReinsertEdges();
  // Finds, for every input edge, the edges that now lie on its segment, in order along it, and merges its plugin
  // data into them.
  void MapReplacementEdges();
  // Gives each input curve back to its edges' replacements when they still form one chain of their own.
  void RebuildCurves();

  // Faces of the result.

  // A face within an old input face takes over its attributes and facing; one built in an old face's hole goes
  // unless an existing face covers it.
  void AssignNewFaces();
  // Deletes the faces the integration made that lie within no old face and no nearby face; a copy keeps those of a
  // coplanar region whose largest boundary loop is made of copied edges.
  void RemoveStrayFaces();

  std::shared_ptr<ModelState> state;
  uint64_t context;
  IntegrationMode mode;
  MutationWriter writer;
  // When known, the box holding every edge and face of the context that is not input (empty when there are none).
  std::optional<cgmath::BBox3<double>> others_bounds;

  std::vector<InputFaceCopy> face_copies;  // in input order
  std::vector<InputEdgeCopy> edge_copies;  // in input order
  std::vector<EntityId> input_faces;       // every input face, untouched ones included; ascending
  std::vector<EntityId> input_vertices;    // the end vertices of the input edges; ascending
  std::map<EntityId, EntityRecord> curve_copies;
  // Until the untouched geometry is dropped: the input's pieces, whether each stays untouched, per input face (as
  // `input_faces`) the first vertex of its outer loop, none for a face without one, and per input edge (ascending)
  // whether it bounds an input face.
  InputPieces pieces;
  std::vector<bool> untouched_pieces;
  std::vector<EntityId> first_vertices;
  std::vector<EntityId> input_edge_ids;
  std::vector<bool> bounding_edges;
  std::map<EntityId, PolygonSet> nearby_faces;
  uint64_t id_boundary = 0;  // every record the re-insertion makes has an id from here on
  // An input edge to the edges now covering it, from its start to its end; an input face to the faces that took
  // over its attributes, ascending.
  std::map<EntityId, std::vector<EntityId>> replacements;
  std::set<EntityId> inherited_faces;
};

// Halfway between the edge's end positions, as the writer reads them.
[[nodiscard]] Point3 EdgeMidpoint(const MutationWriter& writer, EntityId edge);

// The polygons `inner` lie within `outer`: inside its bounds grown by 2e-9, within kPlanarTolerance of its plane,
// and with no part outside it (its holes counting as outside). Expects the outer loop of `outer` to have a normal.
[[nodiscard]] bool PolygonsWithin(const PolygonSet& outer, const PolygonSet& inner);

// The plane of each face, worked out once: none for a face whose polygons the extrusion validation refuses.
class FacePlaneCache {
 public:
  [[nodiscard]] const std::optional<Plane>& PlaneOf(const ModelState& state, EntityId face);

 private:
  std::map<EntityId, std::optional<Plane>> planes_;
};

}  // namespace model::detail
