// Geometry integration: gathering the input, the pieces of it that stay as they are, and the result.
#include <algorithm>
#include <optional>
#include <ranges>
#include <span>
#include <unordered_set>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/SpatialGrid.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {
namespace {

constexpr double kComponentSearchGrowth = 2e-9;
// A piece's search box this far clear of the rest of the context meets none of it, whatever the searches' own
// growth and rounding.
constexpr double kClearance = 1e-6;

// The box around a piece's vertices that holds every box its isolation searches look in.
cgmath::BBox3<double> SearchReach(const cgmath::BBox3<double>& vertex_box) {
  return geometry::GrowSearchBox(geometry::GrowSearchBox(vertex_box, kComponentSearchGrowth), kClearance);
}

const Point3& GatheredPosition(const MutationWriter& writer, EntityId vertex) {
  return writer.Read(vertex).payload.Get<VertexRecord>().position;
}

}  // namespace

IntegrationContext::IntegrationContext(const std::shared_ptr<ModelState>& model_state, uint64_t context_index,
                                       IntegrationMode run_mode)
    : state(model_state), context(context_index), mode(run_mode), writer(*model_state) {}

void IntegrationContext::GatherInputs(std::span<const DrawingElement> elements) {
  edge_copies.reserve(elements.size());
  face_copies.reserve(elements.size());
  std::vector<EntityId> ends;
  ends.reserve(2 * elements.size());
  for (const DrawingElement& element : elements) {
    const EntityId id = element.GetId();
    const EntityRecord& record = writer.Read(id);
    if (record.type == EntityType::kFace) {
      face_copies.push_back({id, record.payload.Get<FaceRecord>(), {}, false});
      input_faces.insert(input_faces.end(), id);  // copies come in ascending order
    } else if (record.type == EntityType::kEdge) {
      const EdgeRecord& edge = record.payload.Get<EdgeRecord>();
      edge_copies.push_back({id, edge, GatheredPosition(writer, edge.start), GatheredPosition(writer, edge.end)});
      ends.push_back(edge.start);
      ends.push_back(edge.end);
      if (edge.curve && !curve_copies.contains(*edge.curve))
        curve_copies.emplace(*edge.curve, writer.Read(*edge.curve));
    }
  }
  // Sorted first, the set is built in one pass instead of a search per end.
  std::ranges::sort(ends);
  input_vertices.insert(ends.begin(), std::ranges::unique(ends).begin());
}

void IntegrationContext::ReadPolygons(InputFaceCopy& copy) const {
  if (copy.polygons_read) return;
  copy.polygons = FaceLoopPolygons(*state, copy.face, {});
  copy.polygons_read = true;
}

void IntegrationContext::FindUntouchedComponents() {
  vertex_graph.reserve(input_vertices.size());
  first_vertex.reserve(face_copies.size());
  input_edge_ids.reserve(edge_copies.size());
  boundary_edges.reserve(edge_copies.size());
  for (const InputEdgeCopy& copy : edge_copies) {
    vertex_graph[copy.record.start].push_back(copy.record.end);
    vertex_graph[copy.record.end].push_back(copy.record.start);
  }
  std::vector<std::pair<size_t, EntityId>> faces_by_first;  // a face copy's index and its first vertex
  for (size_t n = 0; n < face_copies.size(); ++n) {
    const std::vector<std::vector<EntityId>> loops = FaceLoopVertices(*state, face_copies[n].face);
    if (loops.empty() || loops[0].empty()) continue;
    const EntityId first = loops[0][0];
    first_vertex.try_emplace(face_copies[n].face, first);
    faces_by_first.emplace_back(n, first);
    for (const auto& loop : loops) {
      for (const EntityId vertex : loop) {
        vertex_graph[first].push_back(vertex);
        vertex_graph[vertex].push_back(first);
      }
    }
  }
  for (const InputEdgeCopy& copy : edge_copies) input_edge_ids.insert(copy.edge);
  for (const InputFaceCopy& copy : face_copies) {
    for (const EntityId loop : copy.record.loops) {
      for (const EntityId use : writer.Read(loop).payload.Get<LoopRecord>().edge_uses) {
        boundary_edges.insert(writer.Read(use).payload.Get<EdgeUseRecord>().edge);
      }
    }
  }

  // The connected pieces of the input with the boxes of their vertices. Those holding an input vertex are checked
  // for isolation; the others, reached only through faces, stay only when they hold an invalid face.
  struct Piece {
    size_t begin = 0;  // into `members`
    size_t end = 0;
    cgmath::BBox3<double> box;
    bool checked = false;
  };
  std::vector<EntityId> members;
  std::vector<Piece> pieces;
  std::unordered_map<EntityId, size_t> piece_of;
  piece_of.reserve(input_vertices.size());
  const auto collect_piece = [&](EntityId seed, bool checked) {
    if (!piece_of.try_emplace(seed, pieces.size()).second) return;
    Piece piece{members.size(), members.size(), {}, checked};
    members.push_back(seed);
    for (size_t i = piece.begin; i < members.size(); ++i) {
      piece.box.Grow(GatheredPosition(writer, members[i]));
      for (const EntityId next : vertex_graph[members[i]]) {
        if (piece_of.try_emplace(next, pieces.size()).second) members.push_back(next);
      }
    }
    piece.end = members.size();
    pieces.push_back(piece);
  };
  for (const EntityId seed : input_vertices) collect_piece(seed, true);
  for (const auto& [face, first] : faces_by_first) collect_piece(first, false);

  // A piece clear of the rest of the context whose box meets no other piece's can meet only its own items: it stays
  // as it is unless one of its edges bounds no input face, whatever its faces are like. Finding that from the
  // pieces' boxes spares a large copy placed clear of the model the item searches and the polygon checks.
  std::unordered_set<EntityId> loose_edge_starts;
  for (const InputEdgeCopy& copy : edge_copies) {
    if (!boundary_edges.contains(copy.edge)) loose_edge_starts.insert(copy.record.start);
  }
  const auto piece_members = [&](const Piece& piece) {
    return std::span<const EntityId>(members.data() + piece.begin, members.data() + piece.end);
  };
  std::vector<bool> stays(pieces.size(), false);
  std::vector<bool> clear(pieces.size(), false);
  if (others_bounds) {
    std::vector<std::pair<EntityId, cgmath::BBox3<double>>> boxes;
    boxes.reserve(pieces.size());
    for (size_t n = 0; n < pieces.size(); ++n) boxes.emplace_back(EntityId(n), pieces[n].box);
    SpatialGrid piece_grid;
    piece_grid.FitCellSize(boxes);
    piece_grid.cells.Reserve(boxes.size());
    piece_grid.Build(boxes);
    for (size_t n = 0; n < pieces.size(); ++n) {
      const cgmath::BBox3<double> reach = SearchReach(pieces[n].box);
      clear[n] = !geometry::SearchBoxesOverlap(reach, *others_bounds);
      if (!pieces[n].checked || !clear[n]) continue;
      const auto meets = [&](size_t other) {
        return other != n && geometry::SearchBoxesOverlap(pieces[other].box, reach);
      };
      const std::optional<std::vector<EntityId>> candidates = piece_grid.Query(reach);
      const bool alone =
          candidates ? std::ranges::none_of(*candidates, [&](EntityId other) { return meets(other.GetValue()); })
                     : std::ranges::none_of(std::views::iota(size_t{0}, pieces.size()), meets);
      stays[n] = alone && std::ranges::none_of(piece_members(pieces[n]),
                                               [&](EntityId vertex) { return loose_edge_starts.contains(vertex); });
    }
  }

  // Everything joined to a face with an invalid polygon stays as it is.
  for (const auto& [face, first] : faces_by_first) {
    const size_t piece = piece_of.at(first);
    if (stays[piece]) continue;
    ReadPolygons(face_copies[face]);
    if (!extrusion::ValidatePolygon(face_copies[face].polygons)) stays[piece] = true;
  }

  std::optional<InputItemSearch> input_search;  // built for the first clear piece that meets another
  for (size_t n = 0; n < pieces.size(); ++n) {
    if (!stays[n] && pieces[n].checked)
      stays[n] = IsIsolated(piece_members(pieces[n]), pieces[n].box, clear[n], input_search);
    if (stays[n]) untouched_vertices.insert(members.begin() + pieces[n].begin, members.begin() + pieces[n].end);
  }
}

bool IntegrationContext::IsIsolated(std::span<const EntityId> piece, const cgmath::BBox3<double>& vertex_box,
                                    bool clear, std::optional<InputItemSearch>& input_search) {
  const cgmath::BBox3<double> box = geometry::GrowSearchBox(vertex_box, kComponentSearchGrowth);
  const auto near_items = [&](bool faces) {
    if (!clear) return faces ? state->GetFaceIndex(context).FindFacesInBox(box, {}) : state->EdgesInBox(context, box);
    if (!input_search) {
      for (InputFaceCopy& copy : face_copies) ReadPolygons(copy);
      input_search.emplace(edge_copies, face_copies);
    }
    return faces ? input_search->FacesInBox(box) : input_search->EdgesInBox(box);
  };
  // Nothing near it but its own face-bounding edges and its own faces.
  const std::unordered_set<EntityId> component(piece.begin(), piece.end());
  const bool edges_alone = std::ranges::all_of(near_items(false), [&](EntityId edge) {
    return input_edge_ids.contains(edge) && boundary_edges.contains(edge) &&
           component.contains(writer.Read(edge).payload.Get<EdgeRecord>().start);
  });
  return edges_alone && std::ranges::all_of(near_items(true), [&](EntityId face) {
           const auto first = first_vertex.find(face);
           return input_faces.contains(face) && first != first_vertex.end() && component.contains(first->second);
         });
}

void IntegrationContext::DropUntouchedGeometry() {
  std::erase_if(edge_copies, [&](const InputEdgeCopy& copy) {
    if (!untouched_vertices.contains(copy.record.start)) return false;
    skipped_edges.insert(copy.edge);
    return true;
  });
  std::erase_if(face_copies, [&](const InputFaceCopy& copy) {
    const auto first = first_vertex.find(copy.face);
    return first != first_vertex.end() && untouched_vertices.contains(first->second);
  });
  for (InputFaceCopy& copy : face_copies) ReadPolygons(copy);
  for (const EntityId vertex : untouched_vertices) input_vertices.erase(vertex);
  std::erase_if(curve_copies, [&](const auto& entry) {
    return std::ranges::any_of(CurveEdgeList(entry.second),
                               [&](EntityId edge) { return skipped_edges.contains(edge); });
  });
}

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
