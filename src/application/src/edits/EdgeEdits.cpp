// Making faces from the selected edges, explaining why edges made none, and dividing the selected edges.
#include "application/edits/EdgeEdits.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "detail/ModelEdits.h"
#include "model/Curve.h"
#include "model/Entities.h"
#include "model/EntityType.h"
#include "model/Face.h"
#include "model/IdHash.h"
#include "model/Vertex.h"

namespace application {

namespace {

// Turns the selection's edges into new faces, or divides them into shorter edges, each inside a
// named model operation. Face making first widens the selection to whole curves through
// CollectSelectedEdges, while dividing takes the live edges just as they were selected. Both build
// the replacement selection while the operation is still open and store it in the context only
// after the operation has succeeded. A failure at any step therefore leaves the context's
// selection as it was.
constexpr std::string_view kMakeFacesPrefix = "Could not make faces: ";
constexpr std::string_view kDividePrefix = "Could not divide: ";

bool IsLiveEdge(const model::DrawingElement& element) {
  return element.IsValid() && element.GetType() == model::EntityType::kEdge;
}

// Why edges that made no face could not: every end must be met twice, then every edge must already bound a face.
document::DocumentError NoFaceReason(std::span<const model::Edge> edges) {
  // Counts how many edge ends meet at each vertex. Three edges of a triangle give six ends on
  // three vertices, so each counts 2; an open chain of two edges leaves its outer vertices at 1.
  std::map<model::EntityId, int32_t> vertex_uses;
  for (const model::Edge& edge : edges) {
    ++vertex_uses[edge.GetStart().GetId()];
    ++vertex_uses[edge.GetEnd().GetId()];
  }
  std::string_view reason = "the selected edges already have faces.";
  // Tested before the faces are looked at, because the edges of an open chain often bound no face
  // either and would otherwise be blamed on the plane or on crossing edges.
  if (std::ranges::any_of(vertex_uses, [](const auto& use) { return use.second < 2; })) {
    reason = "the selected edges don't form a closed loop.";
  } else if (std::ranges::any_of(edges, [](const model::Edge& edge) { return edge.GetFaces().empty(); })) {
    reason = "the selected edges don't lie in one plane, or other edges cross the area they enclose.";
  }
  return detail::Failed(std::string(kMakeFacesPrefix) + std::string(reason));
}

// A new selection of `elements` on the context's path; the context takes it once the operation is committed.
std::expected<tools::Selection, model::ModelError> SelectionOf(const tools::EditContext& context,
                                                               std::span<const model::DrawingElement> elements) {
  tools::Selection selection(context.path);
  if (auto applied = selection.Apply(elements, tools::SelectionMode::kReplace); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  return selection;
}

}  // namespace

// Keeps the order of the selection and returns each edge once. With edges a, b and c on one curve
// and b and a selected, the result is b, followed by the rest of the curve in its own order.
std::vector<model::Edge> CollectSelectedEdges(std::span<const model::DrawingElement> elements) {
  std::vector<model::Edge> edges;
  std::unordered_set<model::EntityId> collected;
  std::unordered_set<model::EntityId> expanded_curves;
  const auto append = [&](const model::Edge& edge) {
    // The insert reports whether the id is new, so an edge reached both directly and through its
    // curve is added only the first time.
    if (collected.insert(edge.GetId()).second) edges.push_back(edge);
  };
  for (const model::DrawingElement& element : elements) {
    if (!IsLiveEdge(element)) continue;
    const model::Edge edge(element.GetState(), element.GetId());
    append(edge);
    const std::optional<model::Curve> curve = edge.GetCurve();
    // A curve is walked once, however many of its edges are selected. The result would be the same
    // without this set, but each selected edge would walk the whole curve again.
    if (!curve || !expanded_curves.insert(curve->GetId()).second) continue;
    for (const model::Edge& curve_edge : curve->GetEdges()) append(curve_edge);
  }
  return edges;
}

std::expected<void, document::DocumentError> MakeFacesFromSelection(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements) {
  const std::vector<model::Edge> edges = CollectSelectedEdges(elements);
  auto operation = model.BeginOperation("Make Faces");
  if (!operation) return std::unexpected(detail::PrefixedModelError(kMakeFacesPrefix, operation.error()));
  auto faces = context.path.GetEntities().MakeFaces(*operation, edges);
  if (!faces) return std::unexpected(detail::PrefixedModelError(kMakeFacesPrefix, faces.error()));
  // No faces is not an error to the kernel call, so it is turned into one here, with the reason
  // read from the edges.
  if (faces->empty()) {
    operation->Abort();
    return std::unexpected(NoFaceReason(edges));
  }
  const std::vector<model::DrawingElement> made(faces->begin(), faces->end());
  // Built before the commit, so that a selection that can't be made stops the command while
  // nothing has been committed.
  auto selection = SelectionOf(context, made);
  if (!selection) return std::unexpected(detail::PrefixedModelError(kMakeFacesPrefix, selection.error()));
  if (auto committed = operation->Commit(); !committed) {
    return std::unexpected(detail::PrefixedModelError(kMakeFacesPrefix, committed.error()));
  }
  context.selection = std::move(*selection);
  return {};
}

std::expected<void, document::DocumentError> DivideSelectedEdges(model::Model& model, tools::EditContext& context,
                                                                 std::span<const model::DrawingElement> elements,
                                                                 uint32_t segments) {
  const model::Entities entities = context.path.GetEntities();
  // A count beyond what the kernel takes is refused by it all the same.
  const int count = static_cast<int>(std::min<uint32_t>(segments, std::numeric_limits<int>::max()));
  auto divided = detail::RunNamedOperation(
      model, "Divide", kDividePrefix,
      [&](const model::ModelOperation& operation) -> std::expected<tools::Selection, model::ModelError> {
        std::vector<model::DrawingElement> pieces;
        for (const model::DrawingElement& element : elements) {
          if (!IsLiveEdge(element)) continue;
          // The first edge that can't be divided ends the whole command with its error; the pieces
          // gathered so far are dropped with it.
          auto split = entities.DivideEdge(operation, model::Edge(element.GetState(), element.GetId()), count);
          if (!split) return std::unexpected(std::move(split.error()));
          pieces.insert(pieces.end(), split->begin(), split->end());
        }
        return SelectionOf(context, pieces);
      });
  if (!divided) return std::unexpected(std::move(divided.error()));
  context.selection = std::move(*divided);
  return {};
}

}  // namespace application
