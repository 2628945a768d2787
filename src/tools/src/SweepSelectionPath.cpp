// The sweep tool before tracing: the face under the pointer becomes the profile and the selection the path, read
// from selected edges, from one selected face's outer boundary, or from one group that holds only edges.
#include <algorithm>
#include <map>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "model/ComponentDefinition.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Loop.h"
#include "tools/Selection.h"
#include "tools/SweepTool.h"

namespace tools {
namespace {

// Works out a sweep before tracing begins: the face under the pointer is the profile and the
// selection supplies the path. UpdateFromPointer reduces the three accepted kinds of selection to
// one list of elements plus a transform. PlanSelectedPath then counts the edges at each vertex,
// orders the edges into a chain or loop, and lets RefreshPreview plan the sweep. Refusals are left
// in message_ for the status bar, while the returned error is kept for failed picks.
constexpr size_t kMaxSelectedPathEdges = 4095;
constexpr std::string_view kOneFace = "Select one path face, optionally with its boundary edges.";
constexpr std::string_view kNotAPath =
    "Select path edges, one path face, or one edge-only path group. Clear the selection to trace a path.";
constexpr std::string_view kDisconnected = "Select one connected path without disconnected edges.";

// One entry per vertex of the path. The number of edges tells its role: one is an open end, two is
// an inner point, three or more is a fork.
struct Incidence {
  std::vector<size_t> edges;  // indices into the path's edge list
  cgmath::Point3<double> position;
};

// Expects `near` to be one of the edge's two ends.
model::EntityId FarEndId(const model::Edge& edge, model::EntityId near) {
  const model::EntityId start = edge.GetStart().GetId();
  return start == near ? edge.GetEnd().GetId() : start;
}

// The points of the walk from `start` along edge `first`, as far as unvisited edges lead.
std::vector<cgmath::Point3<double>> Walk(const std::vector<model::Edge>& edges,
                                         const std::map<model::EntityId, Incidence>& incidence, model::EntityId start,
                                         size_t first) {
  std::vector<bool> visited(edges.size(), false);
  std::vector<cgmath::Point3<double>> points{incidence.at(start).position};
  model::EntityId current = start;
  size_t edge = first;
  // When no unvisited edge leads on, `edge` stays at the one just walked and the visited test ends
  // the loop. A square of four edges yields five points, the last equal to the first.
  for (size_t step = 0; step < edges.size() && !visited[edge]; ++step) {
    visited[edge] = true;
    current = FarEndId(edges[edge], current);
    const Incidence& at = incidence.at(current);
    points.push_back(at.position);
    const auto next = std::ranges::find_if(at.edges, [&](size_t e) { return !visited[e]; });
    if (next != at.edges.end()) edge = *next;
  }
  return points;
}

}  // namespace

ToolVoidResult SweepTool::UpdateFromPointer(ToolContext& context, cgmath::Point2<float> position) {
  // Nothing is carried over from the previous pointer position; profile, path and message are
  // worked out afresh on each call.
  Reset(context);
  if (!stamp_.Matches(context)) return {};
  stamp_.Capture(*context.document);
  auto face = PickUnderPointer(context, position, true);
  if (!face) return std::unexpected(face.error());
  if (!*face) {
    // The second pick serves only to explain the miss when the pointer is on an edge without a
    // face. Empty space gives no message.
    auto edge = PickUnderPointer(context, position, false);
    if (!edge) return std::unexpected(edge.error());
    if (*edge) message_ = "The profile must be a face. This outline has no face to sweep.";
    return {};
  }
  profile_ = detail::As<model::Face>(**face);

  std::vector<model::DrawingElement> elements = context.document->selection.GetElements();
  const auto is_face = [](const model::DrawingElement& e) { return e.GetType() == model::EntityType::kFace; };
  const auto faces = std::ranges::count_if(elements, is_face);
  if (faces > 1) {
    message_ = kOneFace;
    return {};
  }
  if (faces == 1) {
    const auto path_face = detail::As<model::Face>(*std::ranges::find_if(elements, is_face));
    std::vector<model::DrawingElement> boundary;
    // Edges of all loops, holes included, may be selected along with the face, although just the
    // outer loop becomes the path.
    for (const model::Loop& loop : path_face.GetLoops()) {
      for (const model::EdgeUse& use : loop.GetEdgeUses()) boundary.push_back(use.GetEdge());
    }
    for (const model::DrawingElement& element : elements) {
      if (element != path_face && std::ranges::find(boundary, element) == boundary.end()) {
        message_ = kOneFace;
        return {};
      }
    }
    // A face cannot be swept along its own boundary here, so the user is asked for a second face.
    if (*profile_ == path_face) {
      message_ = "Click a separate profile to sweep along the selected face's outer boundary.";
      return {};
    }
    elements.clear();
    // From here on a selected face is treated exactly like a selection of its outer edges.
    for (const model::EdgeUse& use : path_face.GetOuterLoop().GetEdgeUses()) elements.push_back(use.GetEdge());
  }
  cgmath::Affine3<double> transform;
  // Opens a lone group, one level deep. Its edges are in the group's own coordinates, so its
  // transform is passed along to bring them into the active context. A group nested inside is
  // refused later as not being an edge.
  if (elements.size() == 1 && elements.front().GetType() == model::EntityType::kGroup && elements.front().IsValid()) {
    const auto group = detail::As<model::Group>(elements.front());
    transform = group.GetTransformation();
    elements = group.GetDefinition().GetEntities().GetElements();
    // Needs its own message, since PlanSelectedPath returns silently for an empty list.
    if (elements.empty()) {
      message_ = "The selected path group is empty.";
      return {};
    }
  }
  PlanSelectedPath(elements, transform);
  return {};
}

// Expects profile_ to be set, because the choice of the start point measures against it.
void SweepTool::PlanSelectedPath(const std::vector<model::DrawingElement>& elements,
                                 const cgmath::Affine3<double>& transform) {
  std::vector<model::Edge> edges;
  std::map<model::EntityId, Incidence> incidence;
  for (const model::DrawingElement& element : elements) {
    if (element.GetType() != model::EntityType::kEdge || !element.IsValid()) {
      message_ = kNotAPath;
      return;
    }
    const auto edge = detail::As<model::Edge>(element);
    for (const model::Vertex& vertex : {edge.GetStart(), edge.GetEnd()}) {
      // Edges join through shared vertex ids. Two ends that merely lie at the same position do not
      // connect.
      Incidence& at = incidence[vertex.GetId()];
      at.edges.push_back(edges.size());
      at.position = transform.TransformPoint(vertex.GetPosition());
    }
    edges.push_back(edge);
  }
  // An empty selection is no mistake: message_ stays empty and a click on the profile can start
  // tracing.
  if (edges.empty()) return;
  if (edges.size() > kMaxSelectedPathEdges) {
    message_ = "Choose a path with at most 4095 segments.";
    return;
  }
  std::vector<model::EntityId> ends;
  for (const auto& [vertex, at] : incidence) {
    if (at.edges.size() >= 3) {
      message_ = "The selected path branches; select a single chain or loop.";
      return;
    }
    if (at.edges.size() == 1) ends.push_back(vertex);
  }
  // A loop has no open ends and a chain has two; four would mean two separate chains.
  if (!ends.empty() && ends.size() != 2) {
    message_ = kDisconnected;
    return;
  }
  std::vector<model::EntityId> starts = ends;
  // A closed loop has no natural beginning, so each vertex competes to be the start.
  if (starts.empty()) {
    for (const auto& entry : incidence) starts.push_back(entry.first);
  }
  // The vertex closest to the profile's plane wins, then the one closest to the profile's center.
  // Ties keep the id order of the map.
  std::ranges::stable_sort(starts, {}, [&](model::EntityId v) { return StartKeyOf(incidence.at(v).position); });
  const model::EntityId start = starts.front();
  // An open end offers one direction; a loop's vertex offers two, and the second is tried if the
  // first gives no preview.
  for (const size_t first : incidence.at(start).edges) {
    std::vector<cgmath::Point3<double>> points = Walk(edges, incidence, start, first);
    // Catches leftovers that the end count misses. A chain of three edges plus a separate triangle
    // also has two ends, but the walk gives 4 points where 6 edges need 7.
    if (points.size() != edges.size() + 1) continue;
    path_points_ = std::move(points);
    RefreshPreview();
    if (preview_) return;
  }
  // A planning error from RefreshPreview says more, so it is kept; this text covers walks that did
  // not use all edges.
  if (message_.empty()) message_ = kDisconnected;
}

}  // namespace tools
