// Geometry integration: gathering the input, the pieces of it that stay as they are, and the result.
#include <algorithm>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/SortDistinct.h"
#include "core/detail/SpatialGrid.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {
namespace {

// Copies the edges, faces and curves to integrate out of the model, sorts them into connected
// pieces and takes out of the copies the pieces that can stay as they are. GatherInputs fills the
// copies and the sorted id lists, and FindUntouchedComponents builds the pieces and their marks
// from them. DropUntouchedGeometry acts on those marks and then clears the tables behind them, so
// IsUntouched, FirstVertexOf and BoundsInputFace are of use only before it ends.
// CheckWholeComponents compares the copies still held with the model's adjacency, and
// CollectResult reads the replacements noted once the edges are back.
constexpr double kComponentSearchGrowth = 2e-9;
// A piece's search box this far clear of the rest of the context meets none of it, whatever the searches' own
// growth and rounding.
constexpr double kClearance = 1e-6;

// The box around a piece's vertices that holds every box its isolation searches look in.
cgmath::BBox3<double> SearchReach(const cgmath::BBox3<double>& vertex_box) {
  // The inner growth is the one IsIsolated gives its own box and the outer adds the clearance, so
  // whatever is clear of this box is clear of that one too.
  return geometry::GrowSearchBox(geometry::GrowSearchBox(vertex_box, kComponentSearchGrowth), kClearance);
}

const Point3& GatheredPosition(const MutationWriter& writer, EntityId vertex) {
  return writer.Read(vertex).payload.Get<VertexRecord>().position;
}

}  // namespace

// The state must not be null: the writer is built from the dereferenced pointer.
IntegrationContext::IntegrationContext(const std::shared_ptr<ModelState>& model_state, uint64_t context_index,
                                       IntegrationMode run_mode)
    : state(model_state), context(context_index), mode(run_mode), writer(*model_state) {}

// Takes faces and edges and passes over other types. The copies follow the order of the elements
// and keep a repeated one twice, while the two id lists end up sorted and distinct, as the binary
// searches in them require.
void IntegrationContext::GatherInputs(std::span<const DrawingElement> elements) {
  edge_copies.reserve(elements.size());
  face_copies.reserve(elements.size());
  input_vertices.reserve(2 * elements.size());
  for (const DrawingElement& element : elements) {
    const EntityId id = element.GetId();
    const EntityRecord& record = writer.Read(id);
    if (record.type == EntityType::kFace) {
      face_copies.push_back({id, record.payload.Get<FaceRecord>(), {}, false});
      input_faces.push_back(id);
    } else if (record.type == EntityType::kEdge) {
      const EdgeRecord& edge = record.payload.Get<EdgeRecord>();
      // The end positions are noted beside the record because the vertices are deleted before the
      // edge is laid again from these points.
      edge_copies.push_back({id, edge, GatheredPosition(writer, edge.start), GatheredPosition(writer, edge.end)});
      input_vertices.push_back(edge.start);
      input_vertices.push_back(edge.end);
      // Edges of one curve share a single copy of its record, made at the first of them.
      if (edge.curve && !curve_copies.contains(*edge.curve))
        curve_copies.emplace(*edge.curve, writer.Read(*edge.curve));
    }
  }
  SortDistinct(input_faces);
  SortDistinct(input_vertices);
}

// Reads the polygons on first need and keeps them. The flag, not the polygons, tells that they
// were read, so an empty result is not fetched again.
void IntegrationContext::ReadPolygons(InputFaceCopy& copy) const {
  if (copy.polygons_read) return;
  copy.polygons = FaceLoopPolygons(*state, copy.face, {});
  copy.polygons_read = true;
}

// Decides for each piece whether it can stay, from the cheapest test to the dearest: boxes of
// whole pieces first, then the polygons of the faces in pieces still undecided, then searches for
// single items. A piece marked by one test is skipped by the next.
void IntegrationContext::FindUntouchedComponents() {
  // Each face's corners, its outer loop's first.
  std::vector<EntityId> corners;
  // Offsets into the flat corner list: face n owns the corners from corner_starts[n] up to
  // corner_starts[n + 1]. Faces with 4, 0 and 3 corners give 0, 4, 4, 7, and the equal pair marks
  // the face without corners.
  std::vector<size_t> corner_starts{0};
  corners.reserve(4 * face_copies.size());
  corner_starts.reserve(face_copies.size() + 1);
  for (const InputFaceCopy& copy : face_copies) {
    // A face with no loops or an empty outer loop adds no corners. It joins no piece, so no mark
    // can reach it.
    const bool has_outer =
        !copy.record.loops.empty() && !writer.Read(copy.record.loops[0]).payload.Get<LoopRecord>().edge_uses.empty();
    if (has_outer) AppendFaceCorners(*state, copy.face, corners);
    corner_starts.push_back(corners.size());
  }
  // Input vertices are numbered by their place in the sorted list; the test for checked pieces and
  // DropUntouchedGeometry rely on that.
  pieces.Number(input_vertices, corners);
  for (const InputEdgeCopy& copy : edge_copies) {
    pieces.Join(pieces.NumberOf(copy.record.start), pieces.NumberOf(copy.record.end));
  }
  // Runs parallel to input_faces, not to face_copies, whose order differs; None stays for a face
  // without corners.
  first_vertices.assign(input_faces.size(), EntityId::None());
  std::vector<std::pair<size_t, uint32_t>> faces_by_first;  // a face copy's index and its first vertex's number
  for (size_t n = 0; n < face_copies.size(); ++n) {
    if (corner_starts[n] == corner_starts[n + 1]) continue;
    const EntityId first = corners[corner_starts[n]];
    EntityId& noted = first_vertices[std::ranges::lower_bound(input_faces, face_copies[n].face) - input_faces.begin()];
    // A face given twice has two copies but one place here, filled by the first.
    if (noted.IsNone()) noted = first;
    const uint32_t first_number = pieces.NumberOf(first);
    faces_by_first.emplace_back(n, first_number);
    // Joining every corner to the first one is enough to connect the whole face, its holes
    // included.
    for (size_t k = corner_starts[n]; k < corner_starts[n + 1]; ++k)
      pieces.Join(first_number, pieces.NumberOf(corners[k]));
  }
  corners = {};

  // The connected pieces of the input with the boxes of their vertices. Those holding an input vertex are checked
  // for isolation; the others, reached only through faces, stay only when they hold an invalid face.
  std::vector<uint32_t> seeds(input_vertices.size());
  // Input vertices take the first seeds, 0 up to their count, and the faces' first vertices
  // follow. With 6 input vertices, a piece whose front member is 6 or more holds none of them.
  std::iota(seeds.begin(), seeds.end(), uint32_t{0});
  for (const auto& [face, first] : faces_by_first) seeds.push_back(first);
  pieces.Connect(seeds);
  const size_t piece_count = pieces.PieceCount();
  std::vector<cgmath::BBox3<double>> boxes(piece_count);
  for (size_t n = 0; n < piece_count; ++n) {
    for (const uint32_t vertex : pieces.Members(n)) boxes[n].Grow(GatheredPosition(writer, pieces.VertexOf(vertex)));
  }
  // Pieces are numbered in seed order: those of input vertices come first.
  const auto checked = [&](size_t piece) { return pieces.Members(piece).front() < input_vertices.size(); };

  input_edge_ids.reserve(edge_copies.size());
  for (const InputEdgeCopy& copy : edge_copies) input_edge_ids.push_back(copy.edge);
  SortDistinct(input_edge_ids);
  // Runs parallel to input_edge_ids; a set flag means that some loop of an input face, outer or
  // hole, uses the edge.
  bounding_edges.assign(input_edge_ids.size(), false);
  for (const InputFaceCopy& copy : face_copies) {
    for (const EntityId loop : copy.record.loops) {
      for (const EntityId use : writer.Read(loop).payload.Get<LoopRecord>().edge_uses) {
        const EntityId edge = writer.Read(use).payload.Get<EdgeUseRecord>().edge;
        const auto at = std::ranges::lower_bound(input_edge_ids, edge);
        if (at != input_edge_ids.end() && *at == edge) bounding_edges[at - input_edge_ids.begin()] = true;
      }
    }
  }

  // A piece clear of the rest of the context whose box meets no other piece's can meet only its own items: it stays
  // as it is unless one of its edges bounds no input face, whatever its faces are like. Finding that from the
  // pieces' boxes spares a large copy placed clear of the model the item searches and the polygon checks.
  std::vector<bool> starts_loose_edge(pieces.VertexCount(), false);
  for (const InputEdgeCopy& copy : edge_copies) {
    // Marking the start alone will do, since both ends of an edge were joined into one piece.
    if (!BoundsInputFace(copy.edge)) starts_loose_edge[pieces.NumberOf(copy.record.start)] = true;
  }
  untouched_pieces.assign(piece_count, false);
  std::vector<bool> clear(piece_count, false);
  // Without bounds for the rest of the context no piece counts as clear, and IsIsolated then
  // searches the model itself.
  if (others_bounds) {
    std::vector<std::pair<EntityId, cgmath::BBox3<double>>> numbered_boxes;
    numbered_boxes.reserve(piece_count);
    // The ids here are piece numbers dressed as EntityId to suit the grid, not entities of the
    // model.
    for (size_t n = 0; n < piece_count; ++n) numbered_boxes.emplace_back(EntityId(n), boxes[n]);
    SpatialGrid piece_grid;
    piece_grid.FitCellSize(numbered_boxes);
    piece_grid.cells.Reserve(numbered_boxes.size());
    piece_grid.Build(numbered_boxes);
    std::vector<EntityId> candidates;
    for (size_t n = 0; n < piece_count; ++n) {
      const cgmath::BBox3<double> reach = SearchReach(boxes[n]);
      // Noted before the skip below because IsIsolated needs it for pieces that fail the box test.
      clear[n] = !geometry::SearchBoxesOverlap(reach, *others_bounds);
      if (!checked(n) || !clear[n]) continue;
      const auto meets = [&](size_t other) { return other != n && geometry::SearchBoxesOverlap(boxes[other], reach); };
      // When the grid gives no answer for this box, every piece is compared instead, with the same
      // outcome at a higher cost.
      const bool alone = piece_grid.Query(reach, candidates)
                             ? std::ranges::none_of(candidates, [&](EntityId other) { return meets(other.GetValue()); })
                             : std::ranges::none_of(std::views::iota(size_t{0}, piece_count), meets);
      untouched_pieces[n] =
          alone && std::ranges::none_of(pieces.Members(n), [&](uint32_t vertex) { return starts_loose_edge[vertex]; });
    }
  }

  // Everything joined to a face with an invalid polygon stays as it is.
  for (const auto& [face, first] : faces_by_first) {
    const uint32_t piece = pieces.PieceOf(first);
    // Pieces already marked need no polygon check; this also ends the checks for a piece at its
    // first invalid face.
    if (untouched_pieces[piece]) continue;
    ReadPolygons(face_copies[face]);
    if (!extrusion::ValidatePolygon(face_copies[face].polygons)) untouched_pieces[piece] = true;
  }

  std::optional<InputItemSearch> input_search;  // built for the first clear piece that meets another
  for (size_t n = 0; n < piece_count; ++n) {
    // A piece reached only through faces gets no isolation test, so it is reinserted unless an
    // invalid face held it.
    if (!untouched_pieces[n] && checked(n)) {
      untouched_pieces[n] = IsIsolated(static_cast<uint32_t>(n), boxes[n], clear[n], input_search);
    }
  }
}

// Tells whether the searches around a piece find nothing but the piece itself. A clear piece can
// meet only other input, so the input copies are searched for it; otherwise the context's own
// indexes are.
bool IntegrationContext::IsIsolated(uint32_t piece, const cgmath::BBox3<double>& vertex_box, bool clear,
                                    std::optional<InputItemSearch>& input_search) {
  const cgmath::BBox3<double> box = geometry::GrowSearchBox(vertex_box, kComponentSearchGrowth);
  const auto near_items = [&](bool faces) {
    if (!clear) return faces ? state->GetFaceIndex(context).FindFacesInBox(box, {}) : state->EdgesInBox(context, box);
    if (!input_search) {
      // The search covers all input faces, so the polygons of every copy must be read before it is
      // built, not just this piece's.
      for (InputFaceCopy& copy : face_copies) ReadPolygons(copy);
      input_search.emplace(edge_copies, face_copies);
    }
    return faces ? input_search->FacesInBox(box) : input_search->EdgesInBox(box);
  };
  // Nothing near it but its own face-bounding edges and its own faces.
  const bool edges_alone = std::ranges::all_of(near_items(false), [&](EntityId edge) {
    // A loose edge fails here even when it belongs to the piece, and so does an edge outside the
    // input.
    return BoundsInputFace(edge) && pieces.PieceOfVertex(writer.Read(edge).payload.Get<EdgeRecord>().start) == piece;
  });
  return edges_alone && std::ranges::all_of(near_items(true), [&](EntityId face) {
           // None comes back for a face outside the input or without corners, and either one near
           // the piece denies isolation.
           const EntityId first = FirstVertexOf(face);
           return !first.IsNone() && pieces.PieceOfVertex(first) == piece;
         });
}

EntityId IntegrationContext::FirstVertexOf(EntityId face) const {
  const auto at = std::ranges::lower_bound(input_faces, face);
  return at != input_faces.end() && *at == face ? first_vertices[at - input_faces.begin()] : EntityId::None();
}

bool IntegrationContext::BoundsInputFace(EntityId edge) const {
  const auto at = std::ranges::lower_bound(input_edge_ids, edge);
  return at != input_edge_ids.end() && *at == edge && bounding_edges[at - input_edge_ids.begin()];
}

// A vertex that belongs to no piece counts as touched.
bool IntegrationContext::IsUntouched(EntityId vertex) const {
  const uint32_t piece = pieces.PieceOfVertex(vertex);
  return piece != InputPieces::kNone && untouched_pieces[piece];
}

// Removes the marked pieces from the copies, then frees the tables. Edges, faces and vertices are
// all judged by the marks, so these are cleared last.
void IntegrationContext::DropUntouchedGeometry() {
  std::vector<EntityId> skipped_edges;
  std::erase_if(edge_copies, [&](const InputEdgeCopy& copy) {
    if (!IsUntouched(copy.record.start)) return false;
    // The ids are gathered only for the curve test below, which has nothing to do when no curve
    // was copied.
    if (!curve_copies.empty()) skipped_edges.push_back(copy.edge);
    return true;
  });
  std::erase_if(face_copies, [&](const InputFaceCopy& copy) {
    const EntityId first = FirstVertexOf(copy.face);
    // A face without corners has no piece to ask about and stays among the copies.
    return !first.IsNone() && IsUntouched(first);
  });
  for (InputFaceCopy& copy : face_copies) ReadPolygons(copy);
  SortDistinct(skipped_edges);
  // One skipped edge is enough to leave its curve alone, as rebuilding it would need that edge
  // replaced.
  std::erase_if(curve_copies, [&](const auto& entry) {
    return std::ranges::any_of(CurveEdgeList(entry.second),
                               [&](EntityId edge) { return std::ranges::binary_search(skipped_edges, edge); });
  });
  // An input vertex's number is its place in the list, read before the list is compacted past it.
  size_t kept = 0;
  for (size_t n = 0; n < input_vertices.size(); ++n) {
    // kept never passes n, so no entry is overwritten before it is read.
    if (!untouched_pieces[pieces.PieceOf(n)]) input_vertices[kept++] = input_vertices[n];
  }
  input_vertices.resize(kept);
  pieces = {};
  untouched_pieces = {};
  first_vertices = {};
  input_edge_ids = {};
  bounding_edges = {};
}

// Looks one step outward from the copies: edges at the input vertices, then faces using the
// remaining edges. Passing only one of two edges that meet at a vertex reports the other. The set
// makes the reported ids distinct and ascending.
std::expected<void, ModelError> IntegrationContext::CheckWholeComponents() const {
  std::set<EntityId> remaining_edges;
  std::set<EntityId> remaining_faces;
  for (const InputEdgeCopy& copy : edge_copies) remaining_edges.insert(copy.edge);
  for (const InputFaceCopy& copy : face_copies) remaining_faces.insert(copy.face);

  std::set<uint64_t> outside;
  for (const EntityId vertex : input_vertices) {
    const std::span<const EntityId> at = state->EdgesAtVertex(context, vertex);
    for (const EntityId edge : std::vector<EntityId>(at.begin(), at.end())) {
      if (!writer.Read(edge).deleted && !remaining_edges.contains(edge)) outside.insert(edge.GetValue());
    }
  }
  for (const EntityId edge : remaining_edges) {
    const std::span<const EntityId> uses = state->EdgeUsesAtEdge(context, edge);
    for (const EntityId use : std::vector<EntityId>(uses.begin(), uses.end())) {
      const EntityRecord& record = writer.Read(use);
      const EntityId face = record.payload.Get<EdgeUseRecord>().face;
      if (!record.deleted && !remaining_faces.contains(face)) outside.insert(face.GetValue());
    }
  }
  if (outside.empty()) return {};
  return std::unexpected(ModelError(ModelError::kInvalidArgument,
                                    "geometry to integrate must include every edge and face connected to it",
                                    {outside.begin(), outside.end()}, {context}));
}

// Keeps the order of the elements and lists each id once. An edge cut in two yields both pieces,
// one with an empty replacement list yields nothing, and an element without an entry stays only
// while it is valid.
std::vector<DrawingElement> IntegrationContext::CollectResult(std::span<const DrawingElement> elements) const {
  std::vector<DrawingElement> result;
  std::set<EntityId> listed;
  for (const DrawingElement& element : elements) {
    const auto replaced = replacements.find(element.GetId());
    if (replaced != replacements.end()) {
      for (const EntityId id : replaced->second) {
        if (listed.insert(id).second) result.emplace_back(state, id, writer.Read(id).type);
      }
    } else if (element.IsValid() && listed.insert(element.GetId()).second) {
      result.push_back(element);
    }
  }
  return result;
}

}  // namespace model::detail
