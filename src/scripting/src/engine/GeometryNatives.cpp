// The natives that draw and edit loose geometry: edges, curves, faces, intersections, welds and vertex moves.
#include "engine/GeometryNatives.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "detail/PolylineEdges.h"
#include "detail/StopPoint.h"
#include "engine/KernelResult.h"
#include "model/ContextOccurrence.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/IdHash.h"
#include "model/IntersectFaces.h"
#include "model/OnSegment.h"
#include "model/OwnerContext.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

using Point = cgmath::Point3<double>;

// AddFace throws this text in two cases: no edge lies along the drawn outline, or no face has
// exactly the edges found as its outer loop.
constexpr const char* kNoSingleFace =
    "The outline did not form a single face. Its points must lie in one plane and must not cross each other or "
    "existing geometry";

// Control never returns from here, so callers go on without an else branch: AddFace dereferences
// its optional face right after the check that calls this.
[[noreturn]] void Fail(int kind, const char* message) {
  throw ScriptException(kind, message);
}

// The elements of an entity list, each of the handle's type, else `message`.
template <typename Handle>
std::vector<Handle> ReadTypedList(const Call& call, size_t index, model::EntityType type, const char* message) {
  std::vector<Handle> handles;
  for (const model::Entity& entity : call.GetEntityList(index)) {
    // One element of another type refuses the whole list, so a caller gets handles for all the
    // elements or none. An empty list passes and gives an empty vector.
    if (entity.GetType() != type) Fail(ScriptException::kTypeError, message);
    // The typed handle is rebuilt from the entity's state and id alone, which is why the type test
    // has to come first.
    handles.emplace_back(entity.GetState(), entity.GetId());
  }
  return handles;
}

// Reads two parallel arguments, the faces at `index` and their transformations at `index + 1`, and
// pairs them by position. IntersectFaces calls it with 1 and 3, which takes up arguments 1 to 4.
// Transformations beyond the last face are ignored.
std::vector<model::FaceOccurrence> ReadFaceOccurrences(const Call& call, size_t index) {
  const std::vector<model::Entity> faces = call.GetEntityList(index);
  const std::vector<cgmath::Affine3<double>> transformations = call.GetTransformationList(index + 1);
  std::vector<model::FaceOccurrence> occurrences;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (faces[i].GetType() != model::EntityType::kFace)
      Fail(ScriptException::kTypeError, "intersectFaces requires Face values");
    // Not an argument error the prelude lets through: it pairs every face with a transformation.
    if (i >= transformations.size()) throw std::runtime_error("A face to intersect has no transformation");
    occurrences.push_back({model::Face(faces[i].GetState(), faces[i].GetId()), transformations[i], 0});
  }
  return occurrences;
}

// Sums the cross products of the triangle fan around the first corner, so triangles of a concave
// outline that turn the other way subtract. The square (0,0,0), (2,0,0), (2,2,0), (0,2,0) gives
// (0,0,4) twice, so (0,0,8), twice its area. The length is not normalized because AddFace only
// needs the sign of a dot product.
cgmath::Vector3<double> OutlineNormal(std::span<const Point> corners) {
  cgmath::Vector3<double> normal{};
  for (size_t i = 1; i + 1 < corners.size(); ++i) {
    normal += cgmath::Cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
  }
  return normal;
}

// `closed` must end with its first corner again, since only neighbouring pairs are tested and the
// last side would otherwise be missed. A point anywhere along a side counts, not just a corner.
bool OnOutline(const Point& point, std::span<const Point> closed) {
  for (size_t i = 1; i < closed.size(); ++i) {
    if (model::OnSegment(point, closed[i - 1], closed[i])) return true;
  }
  return false;
}

// The face among the first found edge's faces whose outer loop is exactly the found edges.
std::optional<model::Face> FaceBoundedBy(const std::vector<model::Edge>& found) {
  // Looking at the faces of one edge is enough, since a face bounded by all the found edges is
  // also bounded by the first.
  std::unordered_set<model::EntityId> ids;
  for (const model::Edge& edge : found) ids.insert(edge.GetId());
  for (const model::Face& face : found.front().GetFaces()) {
    const std::vector<model::EdgeUse> uses = face.GetOuterLoop().GetEdgeUses();
    // The membership test below would also accept a loop over just some of the edges, so the
    // counts must agree first. Only the outer loop is compared: holes in a face do not keep it
    // from matching.
    if (uses.size() != ids.size()) continue;
    if (std::ranges::all_of(uses, [&](const model::EdgeUse& use) { return ids.contains(use.GetEdge().GetId()); })) {
      return face;
    }
  }
  return std::nullopt;
}

}  // namespace

// With a third argument, the points are an Array of coordinate Arrays as given, and null is returned (nothing
// drawn) when one is not, for the prelude to convert them.
Value AddEdges(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    std::optional<std::vector<Point>> given =
        call.IsUndefined(2) ? std::optional(call.GetPointList(1)) : call.GetPointArrays(1);
    if (!given) return call.MakeNull();
    const std::vector<Point>& points = *given;
    if (points.size() < 2) Fail(ScriptException::kRangeError, "addEdges requires at least two points");
    StopPoint();
    auto inserted = context.AddEdges(operation, points, std::nullopt, {});
    // A stop part way fails the call as the script's own stop does.
    if (!inserted) StopPoint();
    // If StopPoint returned after a failed insertion, the failure was the kernel's own, and Unwrap
    // throws it as a ModelError. Unwrapping before that check would report a stop as a ModelError
    // too.
    const std::vector<model::Edge> edges = InEdgeOrder(Unwrap(std::move(inserted)).edges);
    return call.MakeEntityList(std::span<const model::Edge>(edges));
  });
}

Value IntersectFaces(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // Both groups of faces are read before the context and before the kernel is called, so a wrong
    // element in either list throws with nothing drawn.
    const std::vector<model::FaceOccurrence> faces = ReadFaceOccurrences(call, 1);
    const std::vector<model::FaceOccurrence> others = ReadFaceOccurrences(call, 3);
    const model::Entities context = call.GetContext(0);
    const std::vector<model::Edge> edges = Unwrap(model::IntersectFaces(context, operation, faces, others));
    return call.MakeEntityList(std::span<const model::Edge>(edges));
  });
}

Value AddCurve(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const std::vector<Point> points = call.GetPointList(1);
    if (points.size() < 2) Fail(ScriptException::kRangeError, "A curve needs at least two points");
    const model::EdgeInsertionResult drawn = Unwrap(context.AddCurve(operation, points, false, {}));
    std::vector<model::Entity> curves;
    for (const model::Edge& edge : drawn.edges) {
      const std::optional<model::Curve> curve = edge.GetCurve();
      // Several edges can belong to one curve, so each curve is listed once, at the place of its
      // first edge, and edges without a curve are passed over. Edges on curves A, A, none, B give
      // the list A, B.
      if (curve && std::ranges::find(curves, model::Entity(*curve)) == curves.end()) curves.push_back(*curve);
    }
    return call.MakeEntityList(curves);
  });
}

Value WeldEdges(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const auto edges = ReadTypedList<model::Edge>(call, 1, model::EntityType::kEdge, "weld expects edges");
    const model::Entities context = call.GetContext(0);
    return call.MakeEntity(Unwrap(context.WeldEdges(operation, edges)));
  });
}

Value MergeCollinearEdges(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const auto vertices =
        ReadTypedList<model::Vertex>(call, 1, model::EntityType::kVertex, "mergeCollinearEdges expects vertices");
    const model::Entities context = call.GetContext(0);
    return call.MakeNumber(static_cast<double>(Unwrap(context.MergeCollinearEdges(operation, vertices))));
  });
}

Value MoveVertices(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const auto vertices =
        ReadTypedList<model::Vertex>(call, 1, model::EntityType::kVertex, "moveVertices expects vertices");
    const std::vector<Point> points = call.GetPointList(2);
    // Vertices and offsets are matched by position, so three vertices with two offsets throw
    // before anything moves. Two empty lists pass this check and go on to the kernel.
    if (points.size() != vertices.size())
      Fail(ScriptException::kRangeError, "moveVertices needs one offset per vertex");
    std::vector<cgmath::Vector3<double>> offsets;
    offsets.reserve(points.size());
    // The argument is read as points but holds displacements, so each is retyped as a vector with
    // the same components.
    for (const Point& point : points) offsets.push_back({point.x, point.y, point.z});
    const model::Entities context = call.GetContext(0);
    Unwrap(context.MoveVertices(operation, vertices, offsets));
    return Value();
  });
}

Value MergeVertices(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    // Argument 2 is read ahead of argument 1, so when both are unusable the script sees the error
    // for argument 2. The kernel call takes them the other way round, the kept vertex first.
    const model::Vertex merged = call.GetVertex(2);
    const model::Vertex kept = call.GetVertex(1);
    Unwrap(context.MergeVertices(operation, kept, merged));
    return Value();
  });
}

Value SetVertexPosition(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Vertex vertex = call.GetVertex(0);
    const Point from = vertex.GetPosition();
    const cgmath::Vector3<double> to = call.GetVector(1);
    call.CheckLease();
    // The script passes no context here, so it is looked up from the vertex itself.
    const std::optional<model::Entities> context = model::FindOwnerContext(vertex);
    if (!context) Fail(ScriptException::kReferenceError, "Entity belongs to no drawing context");
    // The kernel moves by displacement while the script gives a target position. Going from
    // (1,2,3) to (4,2,0) makes the offset (3,0,-3).
    const cgmath::Vector3<double> offset{to.x - from.x, to.y - from.y, to.z - from.z};
    Unwrap(context->MoveVertices(operation, std::span(&vertex, 1), std::span(&offset, 1)));
    return Value();
  });
}

// Draws the outline, then finds the face by its edges instead of taking it from the insertion,
// which only tells whether faces were made. A face that already had this outline can therefore be
// returned too.
Value AddFace(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    std::vector<Point> corners = call.GetPointList(1);
    constexpr const char* kTooFew = "A face requires at least three points";
    // This check comes before back() and front(), which need a list that is not empty.
    if (corners.size() < 2) Fail(ScriptException::kRangeError, kTooFew);
    const cgmath::Vector3<double> gap = corners.back() - corners.front();
    // An outline given already closed loses its repeated last corner: (0,0,0), (1,0,0), (1,1,0),
    // (0,0,0) leaves three corners. The count is tested again afterwards because three points may
    // have become two.
    if (std::sqrt(cgmath::Dot(gap, gap)) <= 1e-9) corners.pop_back();
    if (corners.size() < 3) Fail(ScriptException::kRangeError, kTooFew);
    const cgmath::Vector3<double> outline_normal = OutlineNormal(corners);
    // The first corner is repeated so that the side leading back to it is drawn and tested like
    // the others. `accept` holds a reference to this vector, so it must stay alive and unchanged
    // while `fill` is in use.
    std::vector<Point> closed = corners;
    closed.push_back(corners.front());
    model::FaceFill fill;
    fill.fill = true;
    fill.fill_from_existing = true;
    // Only loops made of edges along the outline become faces: other loops the new edges close stay open.
    fill.accept = [&closed](std::span<const model::Edge> edges) {
      return std::ranges::all_of(edges, [&](const model::Edge& edge) {
        // Only the end points are tested, so a diagonal between two corners passes as well. The
        // exact match against the outline's edges is left to FaceBoundedBy.
        return OnOutline(edge.GetStartPosition(), closed) && OnOutline(edge.GetEndPosition(), closed);
      });
    };
    const bool circle = call.GetBoolean(2);
    bool made_faces = false;
    if (circle) {
      made_faces = Unwrap(context.AddCurve(operation, closed, true, fill)).made_faces;
    } else {
      for (size_t i = 1; i < closed.size(); ++i) {
        // The compound assignment draws every side and remembers whether any of them made a face.
        // A short-circuiting `made_faces || ...` would stop drawing at the first face made.
        made_faces |= Unwrap(context.AddEdge(operation, closed[i - 1], closed[i], std::nullopt, fill)).made_faces;
      }
    }
    const std::vector<model::Edge> found = FindEdgesOnPolyline(context, closed);
    // FaceBoundedBy reads the first element, so an empty result has to leave here.
    if (found.empty()) Fail(ScriptException::kModelError, kNoSingleFace);
    const std::optional<model::Face> face = FaceBoundedBy(found);
    if (!face) Fail(ScriptException::kModelError, kNoSingleFace);
    // When this call made no faces, the face found keeps the direction it had. Otherwise it is
    // turned to follow the order of the corners: an outline normal of (0,0,8) against a face
    // normal of (0,0,-1) gives -8, so the face is reversed. A face without a normal is left alone.
    if (made_faces) {
      const std::optional<cgmath::Vector3<double>> normal = face->GetNormal();
      if (normal && cgmath::Dot(outline_normal, *normal) < 0) Unwrap(face->Reverse(operation));
    }
    return call.MakeEntity(*face);
  });
}

Value FindFaces(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const model::Edge edge = call.GetEdge(1);
    // This is more than a lookup: the kernel call takes the operation, so it has to run inside an
    // edit.
    const std::vector<model::Face> faces = Unwrap(context.FindFaces(operation, edge));
    return call.MakeEntityList(std::span<const model::Face>(faces));
  });
}

Value ReverseFace(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    Unwrap(call.GetFace(0).Reverse(operation));
    return Value();
  });
}

}  // namespace scripting::detail
