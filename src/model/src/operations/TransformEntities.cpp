// The core that moves the stored geometry of one drawing context by an affine transformation.
#include "operations/detail/TransformEntities.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/AnnotationPoints.h"
#include "core/detail/AnnotationReach.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/SortDistinct.h"
#include "core/detail/TextureMapping.h"
#include "core/detail/WorldReach.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "operations/detail/AnnotationTransform.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/FollowMovedVertices.h"
#include "operations/detail/MoveVerticesSteps.h"
#include "operations/detail/TransformFaceReversal.h"
#include "topology/detail/CurveChains.h"

namespace model::detail {
namespace transform_core {

using Affine = cgmath::Affine3<double>;

ModelError TransformArgumentError(std::string message) {
  return ModelError(ModelError::kInvalidArgument, std::move(message));
}

// An arc's normal or x axis after a rotation, unit again up to rounding.
Vector3 UnitVector(const Vector3& v) {
  return v / cgmath::Length(v);
}

// The moved entities by kind, each ascending without repeats. The vertices, by far the most, are a sorted vector:
// a tree node per corner would cost more than moving the corner.
struct Selection {
  std::vector<EntityId> vertices;
  // A whole fresh copy's listed edges and faces, ascending: all that moving its vertices reaches.
  VertexMoveScope copy_scope;
  std::set<EntityId> containers;
  std::set<EntityId> guides;
  std::set<EntityId> annotations;
};

// A whole copy lists every edge of its faces, so their ends already give the faces' corners. Elements are read
// where the caller keeps them, whichever handle type that is: a large move lists hundreds of thousands.
template <typename Element>
std::expected<Selection, ModelError> SortElements(const ModelState& state, const Entities& context,
                                                  std::span<const Element> elements, TransformedElements kind) {
  const bool whole_copy = kind == TransformedElements::kWholeCopy;
  Selection selection;
  for (const Entity& element : elements) {
    if (!context.Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "entity is outside the drawing context"));
    }
    const EntityId id = element.GetId();
    const EntityRecord& record = state.entities[id];
    switch (record.type) {
      case EntityType::kVertex:
        selection.vertices.push_back(id);
        break;
      case EntityType::kEdge: {
        const EdgeRecord& edge = record.payload.Get<EdgeRecord>();
        selection.vertices.push_back(edge.start);
        selection.vertices.push_back(edge.end);
        if (whole_copy) selection.copy_scope.edges.push_back(id);
        break;
      }
      case EntityType::kFace:
        if (whole_copy) {
          selection.copy_scope.faces.push_back(id);
        } else {
          AppendFaceCorners(state, id, selection.vertices);
        }
        break;
      case EntityType::kGroup:
      case EntityType::kComponentInstance:
        selection.containers.insert(id);
        break;
      case EntityType::kGuide:
        selection.guides.insert(id);
        break;
      case EntityType::kText:
      case EntityType::kLinearDimension:
      case EntityType::kSectionPlane:
        selection.annotations.insert(id);
        break;
      default:
        return std::unexpected(TransformArgumentError("unsupported entity transformation"));
    }
  }
  for (std::vector<EntityId>* ids : {&selection.vertices, &selection.copy_scope.edges, &selection.copy_scope.faces}) {
    SortDistinct(*ids);
  }
  return selection;
}

// A face moved whole whose texture must stay on the same spots, as it was before the move.
struct TexturedFace {
  EntityId face;
  Point3 point;  // the first corner of the outer loop
  Vector3 normal;
  std::optional<UvTransform> placement;
};

// What the faces around the moved vertices need, surveyed before anything is written.
struct FaceSurvey {
  std::vector<EntityId> planar_before;  // partly moved and planar
  std::vector<EntityId> whole;          // every corner moved
  std::vector<TexturedFace> textured;   // moved whole, textured or placed, with a normal
};

bool IsTexturedFace(const ModelState& state, const FaceRecord& face) {
  if (face.attributes->uv_transform) return true;
  if (!face.attributes->material) return false;
  const auto* material = state.entities[*face.attributes->material].payload.GetIf<MaterialRecord>();
  return material != nullptr && material->texture != nullptr;
}

std::optional<Vector3> OuterNormal(const ModelState& state, const std::vector<std::vector<LoopCorner>>& corners) {
  if (corners.empty()) return std::nullopt;
  std::vector<Point3> outer;
  outer.reserve(corners.front().size());
  for (const LoopCorner& corner : corners.front()) {
    outer.push_back(state.entities[corner.vertex].payload.Get<VertexRecord>().position);
  }
  return geometry::PolygonNormal(outer);
}

// `moved` is ascending.
FaceSurvey SurveyFaces(const ModelState& state, std::span<const EntityId> faces, std::span<const EntityId> moved) {
  FaceSurvey survey;
  for (const EntityId face : faces) {
    const std::vector<std::vector<LoopCorner>> corners = FaceLoopCorners(state, face);
    size_t count = 0;
    size_t moved_count = 0;
    for (const std::vector<LoopCorner>& loop : corners) {
      for (const LoopCorner& corner : loop) {
        ++count;
        if (std::ranges::binary_search(moved, corner.vertex)) ++moved_count;
      }
    }
    if (moved_count < count) {
      if (IsFacePlanar(state, face)) survey.planar_before.push_back(face);
      continue;
    }
    survey.whole.push_back(face);
    const FaceRecord& record = state.entities[face].payload.Get<FaceRecord>();
    if (!IsTexturedFace(state, record)) continue;
    if (const std::optional<Vector3> normal = OuterNormal(state, corners)) {
      const Point3 point = state.entities[corners.front().front().vertex].payload.Get<VertexRecord>().position;
      survey.textured.push_back({face, point, *normal, record.attributes->uv_transform});
    }
  }
  return survey;
}

// A rigid move of a whole context keeps every face whole and planar and every length: only textured faces need
// anything of the survey.
FaceSurvey SurveyWholeContext(const ModelState& state, const ContextContents& contents) {
  FaceSurvey survey;
  survey.whole.assign(contents.faces.begin(), contents.faces.end());
  for (const EntityId face : contents.faces) {
    const FaceRecord& record = state.entities[face].payload.Get<FaceRecord>();
    if (!IsTexturedFace(state, record)) continue;
    const std::vector<std::vector<LoopCorner>> corners = FaceLoopCorners(state, face);
    if (const std::optional<Vector3> normal = OuterNormal(state, corners)) {
      const Point3 point = state.entities[corners.front().front().vertex].payload.Get<VertexRecord>().position;
      survey.textured.push_back({face, point, *normal, record.attributes->uv_transform});
    }
  }
  return survey;
}

// The arc curves of the context, which a rigid move of all of it carries along.
std::set<EntityId> ContextArcs(const ModelState& state, const ContextContents& contents) {
  std::set<EntityId> arcs;
  for (const EntityId curve : contents.curves) {
    if (state.entities[curve].type == EntityType::kArcCurve) arcs.insert(arcs.end(), curve);
  }
  return arcs;
}

// Whether the move carries every vertex of a context that the operation has not changed yet by a rotation and a
// translation, and nothing else: what the context's readers built before stays right once carried along.
bool MovesContextRigidly(const ModelState& state, uint64_t context, const Selection& selection,
                         const Affine& transformation, bool copy) {
  const ContextContents& contents = state.contexts[context];
  return !copy && selection.containers.empty() && selection.guides.empty() && selection.annotations.empty() &&
         contents.annotations.empty() && !selection.vertices.empty() &&
         selection.vertices.size() == contents.vertices.size() && IsRotation(transformation) &&
         !state.history.active->context_categories.contains(context);
}

// Step by step inside the open writer; the first error ends the call and the caller drops the writer.
class TransformRun {
 public:
  TransformRun(ModelState& state, MutationWriter& writer, const Affine& transformation)
      : state_(state), writer_(writer), transformation_(transformation) {}

  std::expected<void, ModelError> MoveContainers(const std::set<EntityId>& containers) {
    for (const EntityId id : containers) {
      Affine& placement = writer_.Edit(id).payload.Get<ContainerRecord>().transformation;
      placement = transformation_.Compose(placement);
      if (!IsFiniteInvertible(placement) || !IsInCoordinateRange(placement)) {
        return std::unexpected(TransformArgumentError("resulting transformation is outside the supported range"));
      }
    }
    return {};
  }

  // The moves come back only when `keep_moves` asks for them.
  std::expected<std::vector<VertexMove>, ModelError> MoveVertices(std::span<const EntityId> vertices, bool keep_moves) {
    std::vector<VertexMove> moves;
    if (keep_moves) moves.reserve(vertices.size());
    writer_.ExpectPositionEdits(vertices.size());
    for (const EntityId id : vertices) {
      Point3& position = writer_.EditPosition(id);
      const Point3 from = position;
      position = transformation_.TransformPoint(from);
      if (!IsInCoordinateRange(position)) {
        return std::unexpected(TransformArgumentError("resulting vertex position is outside the supported range"));
      }
      if (keep_moves) moves.push_back({from, position});
    }
    return moves;
  }

  std::expected<void, ModelError> MoveGuides(const std::set<EntityId>& guides) {
    for (const EntityId id : guides) {
      GuideRecord& guide = writer_.Edit(id).payload.Get<GuideRecord>();
      guide.position = transformation_.TransformPoint(guide.position);
      guide.direction = transformation_.TransformVector(guide.direction);
      if (!IsInCoordinateRange(guide.position) || !std::isfinite(cgmath::LengthSquared(guide.direction))) {
        return std::unexpected(TransformArgumentError("resulting guide geometry is outside the supported range"));
      }
    }
    return {};
  }

  std::expected<void, ModelError> MoveAnnotations(const std::set<EntityId>& annotations) {
    for (const EntityId id : annotations) {
      if (!TransformAnnotation(writer_.Edit(id).payload, transformation_)) {
        return std::unexpected(TransformArgumentError("resulting annotation geometry is outside the supported range"));
      }
    }
    return {};
  }

  // A mirror leaves every face it moves whole inside out; turning it over restores its outward side. The texture
  // is then carried onto the face as it finally faces.
  void TurnAndRetexture(const FaceSurvey& survey) {
    const bool mirrored = transformation_.Determinant() < 0.0;
    if (mirrored) {
      for (const EntityId face : survey.whole) ReverseFaceLoops(writer_, face);
    }
    for (const TexturedFace& textured : survey.textured) {
      const std::optional<Vector3> normal = OuterNormal(state_, FaceLoopCorners(state_, textured.face));
      if (!normal) continue;
      writer_.Edit(textured.face)
          .payload.Get<FaceRecord>()
          .attributes.Set(
              &FaceAttributes::uv_transform,
              TransformTextureMapping(textured.placement, textured.point, textured.normal, transformation_, *normal));
    }
  }

  // An arc moved whole by a rotation keeps its shape and is carried along; any other loses its arc record and
  // leaves plain edges.
  std::expected<void, ModelError> CarryArcs(const std::set<EntityId>& arcs, std::span<const EntityId> moved) {
    const bool rotation = IsRotation(transformation_);
    for (const EntityId id : arcs) {
      const std::vector<EntityId> edges = writer_.Read(id).payload.Get<ArcCurveRecord>().edges;
      bool whole = true;
      for (const EntityId edge_id : edges) {
        const EdgeRecord& edge = writer_.Read(edge_id).payload.Get<EdgeRecord>();
        whole = whole && std::ranges::binary_search(moved, edge.start) && std::ranges::binary_search(moved, edge.end);
      }
      if (rotation && whole) {
        ArcCurveRecord& arc = writer_.Edit(id).payload.Get<ArcCurveRecord>();
        arc.center = transformation_.TransformPoint(arc.center);
        if (!IsInCoordinateRange(arc.center)) {
          return std::unexpected(TransformArgumentError("resulting arc center is outside the supported range"));
        }
        arc.normal = UnitVector(transformation_.TransformVector(arc.normal));
        arc.x_axis = UnitVector(transformation_.TransformVector(arc.x_axis));
        continue;
      }
      DissolveCurve(writer_, id);
    }
    return {};
  }

 private:
  ModelState& state_;
  MutationWriter& writer_;
  const Affine& transformation_;
};

}  // namespace transform_core

bool IsRotation(const cgmath::Affine3<double>& transformation) {
  constexpr double kTolerance = 1e-10;
  const Vector3 columns[] = {transformation.XAxis(), transformation.YAxis(), transformation.ZAxis()};
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(cgmath::LengthSquared(columns[i]) - 1.0) <= kTolerance)) return false;
    if (!(std::fabs(cgmath::Dot(columns[i], columns[(i + 1) % 3])) <= kTolerance)) return false;
  }
  return transformation.Determinant() > 0.0;
}

namespace transform_core {

// Where the moved vertices and placements end up after the placements above the context: in a nested context, or
// for a container and the contents it places, more than their own coordinates say.
std::expected<void, ModelError> CheckWorldReach(ModelState& state, const MutationWriter& writer, uint64_t context,
                                                const Selection& selection) {
  WorldReach reach(state);
  if (context != 0 && !selection.vertices.empty()) {
    std::vector<Point3> points;
    points.reserve(selection.vertices.size());
    for (const EntityId id : selection.vertices) points.push_back(writer.Read(id).payload.Get<VertexRecord>().position);
    if (!reach.StaysInRange(context, std::move(points))) {
      return std::unexpected(TransformArgumentError("resulting vertex position is outside the supported range"));
    }
  }
  const auto annotations_stay = [&](const std::set<EntityId>& ids) {
    std::vector<Point3> points;
    for (const EntityId id : ids) AppendAnnotationPoints(writer.Read(id).payload, points);
    return context == 0 || points.empty() || reach.StaysInRange(context, std::move(points));
  };
  if (!annotations_stay(selection.guides)) {
    return std::unexpected(TransformArgumentError("resulting guide geometry is outside the supported range"));
  }
  if (!annotations_stay(selection.annotations)) {
    return std::unexpected(TransformArgumentError("resulting annotation geometry is outside the supported range"));
  }
  std::vector<Point3> placed;
  AnnotationReach annotations(state);
  for (const EntityId id : selection.containers) {
    const ContainerRecord& container = writer.Read(id).payload.Get<ContainerRecord>();
    const std::optional<std::vector<Point3>> hull = reach.PlacedHull(container.definition, container.transformation);
    if (!hull)
      return std::unexpected(TransformArgumentError("resulting transformation is outside the supported range"));
    placed.insert(placed.end(), hull->begin(), hull->end());
    const std::vector<Point3> noted = annotations.PlacedHull(container.definition, container.transformation);
    placed.insert(placed.end(), noted.begin(), noted.end());
  }
  if (!placed.empty() && !reach.StaysInRange(context, std::move(placed))) {
    return std::unexpected(TransformArgumentError("resulting transformation is outside the supported range"));
  }
  return {};
}

std::expected<void, ModelError> MoveSelection(ModelState& state, const Entities& context,
                                              const ModelOperation& operation, const Selection& selection,
                                              const cgmath::Affine3<double>& transformation, TransformedElements kind) {
  const uint64_t context_id = context.GetContext();
  const std::vector<EntityId>& moved = selection.vertices;
  const bool copy = kind != TransformedElements::kExisting && kind != TransformedElements::kRebased;
  const bool moves_context_rigidly = MovesContextRigidly(state, context_id, selection, transformation, copy);
  // Moved rigidly and whole, a context keeps every length, normal and hole as it was: there is nothing to check
  // or fold, only arcs and textures to carry.
  const VertexMoveScope scope = moves_context_rigidly ? VertexMoveScope{}
                                : kind == TransformedElements::kWholeCopy
                                    ? selection.copy_scope
                                    : GatherVertexMoveScope(state, context_id, moved);
  const FaceSurvey survey = moves_context_rigidly ? SurveyWholeContext(state, state.contexts[context_id])
                                                  : SurveyFaces(state, scope.faces, selection.vertices);
  const OldPositions old_positions = CornerPositionsBefore(state, survey.planar_before, moved);

  MutationWriter writer(state);
  TransformRun run(state, writer, transformation);
  if (auto placed = run.MoveContainers(selection.containers); !placed) return placed;
  // Only annotations follow the moves, and a copy leaves them where they are.
  const bool followed = !copy && !state.contexts[context_id].annotations.empty();
  auto moves = run.MoveVertices(selection.vertices, followed);
  if (!moves) return std::unexpected(moves.error());
  if (auto guided = run.MoveGuides(selection.guides); !guided) return guided;
  if (auto annotated = run.MoveAnnotations(selection.annotations); !annotated) return annotated;
  if (followed) FollowMovedVertices(writer, state, context_id, std::move(*moves), selection.annotations);

  if (!moved.empty()) {
    const auto arcs =
        moves_context_rigidly
            ? std::expected<std::set<EntityId>, ModelError>(ContextArcs(state, state.contexts[context_id]))
            : CheckVertexMoves(state, context_id, scope);
    if (!arcs) return std::unexpected(arcs.error());
    run.TurnAndRetexture(survey);
    if (auto refolded = RefoldWarpedFaces(state, writer, context_id, survey.planar_before, old_positions); !refolded) {
      return refolded;
    }
    if (auto carried = run.CarryArcs(*arcs, selection.vertices); !carried) return carried;
  }
  if (kind != TransformedElements::kRebased) {
    if (auto reached = CheckWorldReach(state, writer, context_id, selection); !reached) return reached;
  }
  writer.Finish();

  ChangeCategory categories = ChangeCategory::kTopology;
  if (!moved.empty() || !selection.guides.empty() || !selection.annotations.empty()) {
    categories |= ChangeCategory::kGeometry;
  }
  if (!selection.containers.empty()) categories |= ChangeCategory::kContents;
  state.NoteContextChange(operation.GetToken(), context_id, categories);
  if (moves_context_rigidly) state.NoteContextMotion(operation.GetToken(), context_id, transformation);
  return {};
}

template <typename Element>
std::expected<void, ModelError> SortAndMove(const Entities& context, const ModelOperation& operation,
                                            std::span<const Element> elements,
                                            const cgmath::Affine3<double>& transformation, TransformedElements kind) {
  auto locked = LockActiveState(context.GetState(), operation,
                                "transformation requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  ModelState& state = **locked;
  if (elements.empty() || !IsFiniteInvertible(transformation)) {
    return std::unexpected(
        TransformArgumentError("transformation requires entities and a finite, invertible transform"));
  }
  const auto selection = SortElements(state, context, elements, kind);
  if (!selection) return std::unexpected(selection.error());
  if (transformation == Affine()) return {};
  return MoveSelection(state, context, operation, *selection, transformation, kind);
}

}  // namespace transform_core

std::expected<void, ModelError> TransformOrCopyEntities(const Entities& context, const ModelOperation& operation,
                                                        std::span<const Entity> elements,
                                                        const cgmath::Affine3<double>& transformation,
                                                        TransformedElements kind) {
  return transform_core::SortAndMove(context, operation, elements, transformation, kind);
}

std::expected<void, ModelError> TransformOrCopyEntities(const Entities& context, const ModelOperation& operation,
                                                        std::span<const DrawingElement> elements,
                                                        const cgmath::Affine3<double>& transformation,
                                                        TransformedElements kind) {
  return transform_core::SortAndMove(context, operation, elements, transformation, kind);
}

}  // namespace model::detail
