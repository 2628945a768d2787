// Evaluating a solid boolean: paste, integrate where the operands touch, cut, classify, clean up and check.
#include "solids/detail/BooleanEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/StageScope.h"
#include "core/validation/detail/ValidateModel.h"
#include "edits/detail/PasteSnapshot.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/ContextOccurrence.h"
#include "model/EdgeUse.h"
#include "model/EntitySnapshot.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Solids.h"
#include "model/StopCheck.h"
#include "solids/detail/IntersectFacesGeometry.h"
#include "solids/detail/SettledFaces.h"
#include "solids/detail/SolidCleanup.h"
#include "topology/detail/IntegrateGeometry.h"

namespace model::detail {
namespace {
namespace boolean_evaluation {

using Vector3 = cgmath::Vector3<double>;

constexpr double kAreaTolerance = 1e-9;

ModelError NotClosed() {
  return ModelError::Geometry(kNotClosedResult);
}

std::vector<DrawingElement> FacesAndEdges(const Entities& context) {
  std::vector<DrawingElement> elements;
  for (const DrawingElement& element : context.GetElements()) {
    if (element.GetType() == EntityType::kFace || element.GetType() == EntityType::kEdge) elements.push_back(element);
  }
  return elements;
}

std::expected<void, ModelError> Erase(const ModelOperation& operation, const Entities& target,
                                      const std::vector<DrawingElement>& elements) {
  if (elements.empty()) return {};
  return target.EraseElements(operation, elements);
}

// Gives pasted faces and edges the operand's layer and paint where they have none of their own, and turns faces
// that a mirror pasted inside out back to face outward.
// Only records that take something are edited.
template <typename Record, typename Attributes>
void Adopt(const ModelState& state, MutationWriter& writer, EntityId id, const SolidOperands& operands, size_t k) {
  const auto& read = state.entities[id].payload.Get<Record>().attributes;
  const bool layer = !read->layer && operands.layer[k];
  const bool material = !read->material && operands.material[k];
  if (!layer && !material) return;
  auto& attributes = writer.Edit(id).payload.Get<Record>().attributes;
  if (layer) attributes.Set(&Attributes::layer, *operands.layer[k]);
  if (material) attributes.Set(&Attributes::material, *operands.material[k]);
}

std::expected<void, ModelError> AdoptPasted(const ModelState& state, const ModelOperation& operation,
                                            MutationWriter& writer, std::span<const DrawingElement> pasted,
                                            const SolidOperands& operands, size_t k) {
  for (const DrawingElement& element : pasted) {
    if (element.GetType() == EntityType::kFace) {
      Adopt<FaceRecord, FaceAttributes>(state, writer, element.GetId(), operands, k);
    } else if (element.GetType() == EntityType::kEdge) {
      Adopt<EdgeRecord, EdgeAttributes>(state, writer, element.GetId(), operands, k);
    }
  }
  if (operands.transformation[k].Determinant() >= 0) return {};
  for (const DrawingElement& element : pasted) {
    if (element.GetType() != EntityType::kFace) continue;
    // Reversing keeps a face's texture where it was on the face.
    if (auto reversed = Face(element.GetState(), element.GetId()).Reverse(operation); !reversed) return reversed;
  }
  return {};
}

// The shells are read-only, so the point tests against them run in parallel from this many faces on.
constexpr size_t kParallelFaces = 256;

// Per sample, `test` of its point; the default result for a face without sample.
template <typename Result, typename Test>
std::vector<Result> TestSamples(std::span<const std::optional<FaceSample>> samples, Test test) {
  std::vector<Result> results(samples.size());
  parallel::ParallelFor(samples.size(), kParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !StopRequested(); ++i) {
      if (samples[i]) results[i] = test(samples[i]->point);
    }
  });
  return results;
}

// Which operand's surface a point lies on: k + 1 for operand k's alone, 0 for several, nothing for none.
std::optional<uint64_t> OperandTag(const SolidOperands& operands, const Point3& point) {
  std::optional<uint64_t> tag;
  for (size_t k = 0; k < operands.count; ++k) {
    if (FindShellFace(operands.shell[k], point)) tag = tag ? 0 : k + 1;
  }
  return tag;
}

// Whether a face with these classifications against the two shells bounds the result, and the direction it must
// face then.
struct Verdict {
  bool keep = false;
  Vector3 facing;
};

// Of a subtraction or an intersection of two operands.
Verdict Decide(const ShellClassification& c0, const ShellClassification& c1, SolidBooleanMode mode) {
  const bool subtract = mode == SolidBooleanMode::kSubtract;
  if (c0.on && c1.on) {
    const bool same = cgmath::Dot(c0.normal, c1.normal) > 0;
    return {subtract ? !same : same, c0.normal};
  }
  if (c0.on) return {subtract ? !c1.inside : c1.inside, c0.normal};
  if (c1.on) return {c0.inside, subtract ? -c1.normal : c1.normal};
  return {};
}

// Of a union of any number of operands: a face bounds it when no operand holds it inside and the surfaces it lies
// on all face one way. Operands whose bounds miss the point hold it not.
std::optional<Verdict> DecideUnion(std::span<const OperandShell> shells, const Point3& point) {
  std::optional<Vector3> facing;
  bool keep = true;
  for (const OperandShell& shell : shells) {
    if (!shell.bounds.Contains(point)) continue;
    const std::optional<ShellClassification> c = ClassifyAgainstShell(shell, point);
    if (!c) return std::nullopt;
    if (c->on) {
      if (!facing) {
        facing = c->normal;
      } else if (!(cgmath::Dot(*facing, c->normal) > 0)) {
        keep = false;
      }
    } else if (c->inside) {
      keep = false;
    }
  }
  if (!facing) return Verdict{};
  return Verdict{keep, *facing};
}

// Nothing when no containment ray could place the point against some operand.
std::optional<Verdict> DecideFace(const SolidOperands& operands, const Point3& point, SolidBooleanMode mode) {
  if (mode == SolidBooleanMode::kUnion) return DecideUnion(operands.shell, point);
  const std::optional<ShellClassification> c0 = ClassifyAgainstShell(operands.shell[0], point);
  const std::optional<ShellClassification> c1 = ClassifyAgainstShell(operands.shell[1], point);
  if (!c0 || !c1) return std::nullopt;
  return Decide(*c0, *c1, mode);
}

// The operand tag (k + 1) of each face pasted from operand k, sorted by face.
using PastedTags = std::vector<std::pair<EntityId, uint64_t>>;

// Erases the faces no operand accounts for, cuts the rest along each other and keeps what bounds the result.
// `known` holds the tags of faces that lie on their own operand's surface alone; the others are sampled.
std::expected<void, ModelError> CutAndClassify(const ModelState& state, const ModelOperation& operation,
                                               const Entities& target, const SolidOperands& operands,
                                               SolidBooleanMode mode, const PastedTags& known) {
  std::vector<DrawingElement> strays;
  std::vector<FaceOccurrence> occurrences;
  {
    const StageScope stage(EditStage::kClassification);
    const std::vector<Face> faces = target.GetFaces();
    std::vector<std::optional<uint64_t>> tags(faces.size());
    std::vector<Face> unknown;
    std::vector<size_t> unknown_at;
    for (size_t i = 0; i < faces.size(); ++i) {
      const auto at = std::ranges::lower_bound(known, faces[i].GetId(), {}, &PastedTags::value_type::first);
      if (at != known.end() && at->first == faces[i].GetId()) {
        tags[i] = at->second;
      } else {
        unknown.push_back(faces[i]);
        unknown_at.push_back(i);
      }
    }
    const auto unknown_samples = SampleFaces(state, unknown);
    if (!unknown_samples) return std::unexpected(StoppedError());
    const auto sampled = TestSamples<std::optional<uint64_t>>(
        *unknown_samples, [&](const Point3& point) { return OperandTag(operands, point); });
    if (StopRequested()) return std::unexpected(StoppedError());
    for (size_t u = 0; u < unknown.size(); ++u) tags[unknown_at[u]] = sampled[u];
    for (size_t i = 0; i < faces.size(); ++i) {
      if (!tags[i]) {
        strays.push_back(faces[i]);
      } else {
        occurrences.push_back({faces[i], {}, *tags[i]});
      }
    }
  }
  {
    const StageScope stage(EditStage::kCleanup);
    if (auto erased = Erase(operation, target, strays); !erased) return erased;
  }
  SegmentFilter draws;
  if (mode == SolidBooleanMode::kUnion) {
    draws = [&](const IntersectionSegment& segment) {
      return !StopRequested() && !SegmentSettlesOut(operands, segment);
    };
  }
  if (auto cut = IntersectFacesDrawing(target, operation, occurrences, occurrences, draws); !cut) {
    return std::unexpected(std::move(cut.error()));
  }

  std::vector<DrawingElement> erased;
  std::vector<Face> reversed;
  std::optional<StageScope> stage(std::in_place, EditStage::kClassification);
  const std::vector<Face> cut_faces = target.GetFaces();
  const auto cut_samples = SampleFaces(state, cut_faces);
  if (!cut_samples) return std::unexpected(StoppedError());
  const std::vector<std::optional<FaceSample>>& samples = *cut_samples;
  const auto verdicts = TestSamples<std::optional<Verdict>>(
      samples, [&](const Point3& point) { return DecideFace(operands, point, mode); });
  if (StopRequested()) return std::unexpected(StoppedError());
  for (size_t i = 0; i < cut_faces.size(); ++i) {
    if (!samples[i]) {
      erased.push_back(cut_faces[i]);
      continue;
    }
    // No containment ray could place the point: guessing would keep or drop the wrong faces.
    if (!verdicts[i]) return std::unexpected(NotClosed());
    const Verdict& verdict = *verdicts[i];
    if (!verdict.keep) {
      erased.push_back(cut_faces[i]);
    } else if (cgmath::Dot(samples[i]->normal, verdict.facing) < 0) {
      reversed.push_back(cut_faces[i]);
    }
  }
  stage.emplace(EditStage::kCleanup);
  if (auto done = Erase(operation, target, erased); !done) return done;
  if (StopRequested()) return std::unexpected(StoppedError());
  for (const Face& face : reversed) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (auto done = face.Reverse(operation); !done) return done;
  }
  return {};
}

// Of faces bounded by the very same edges, keeps the first, or none when two of them face apart.
std::expected<void, ModelError> EraseDuplicates(const ModelState& state, const ModelOperation& operation,
                                                const Entities& target) {
  const std::vector<Face> faces = target.GetFaces();
  // Reading the loops touches no index, so the faces' edge lists are gathered in parallel.
  std::vector<std::vector<EntityId>> face_edges(faces.size());
  parallel::ParallelFor(faces.size(), kParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      std::vector<EntityId>& edges = face_edges[i];
      for (const EntityId loop : state.entities[faces[i].GetId()].payload.Get<FaceRecord>().loops) {
        for (const EntityId use : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
          edges.push_back(state.entities[use].payload.Get<EdgeUseRecord>().edge);
        }
      }
      std::ranges::sort(edges);
    }
  });
  // Faces in order of their edge lists, those with equal lists in face order, so that alike faces lie together.
  std::vector<size_t> order(faces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](size_t a, size_t b) { return face_edges[a] < face_edges[b]; });
  std::vector<DrawingElement> erased;
  std::vector<Face> alike;
  for (size_t start = 0, next = 0; start < order.size(); start = next) {
    for (next = start + 1; next < order.size() && face_edges[order[next]] == face_edges[order[start]];) ++next;
    if (next - start < 2) continue;
    alike.clear();
    for (size_t m = start; m < next; ++m) alike.push_back(faces[order[m]]);
    const std::optional<Vector3> first = alike.front().GetNormal();
    const bool apart = first && std::ranges::any_of(alike, [&](const Face& face) {
                         const std::optional<Vector3> normal = face.GetNormal();
                         return normal && cgmath::Dot(*normal, *first) < 0;
                       });
    erased.insert(erased.end(), alike.begin() + (apart ? 0 : 1), alike.end());
  }
  return Erase(operation, target, erased);
}

bool SameTexturePlacement(const Face& a, const Face& b) {
  const std::optional<UvTransform> ta = a.GetUvTransform();
  const std::optional<UvTransform> tb = b.GetUvTransform();
  if (ta.has_value() != tb.has_value()) return false;
  return !ta || *ta == *tb;
}

bool IsSeam(const std::vector<Face>& faces, const SolidOperands& operands) {
  if (faces.size() != 2) return false;
  const std::optional<Vector3> n0 = faces[0].GetNormal();
  const std::optional<Vector3> n1 = faces[1].GetNormal();
  if (!n0 || !n1 || !(cgmath::Dot(*n0, *n1) > 0)) return false;
  if (faces[0].GetMaterial() != faces[1].GetMaterial() || !SameTexturePlacement(faces[0], faces[1])) return false;
  if (!IsCoplanarWith(faces[0], faces[1]) || !IsCoplanarWith(faces[1], faces[0])) return false;
  return FaceShellMembership(faces[0], operands.shell) != FaceShellMembership(faces[1], operands.shell);
}

// The face that now covers `point`, among the faces of the edges that bounded the two merged faces: the merge can
// only have produced a face those edges still bound.
std::optional<Face> CoveringFace(const std::vector<Edge>& boundary, const cgmath::Point3<double>& point) {
  std::map<EntityId, Face> candidates;
  for (const Edge& edge : boundary) {
    if (!edge.IsValid()) continue;
    for (const Face& face : edge.GetFaces()) candidates.emplace(face.GetId(), face);
  }
  for (const auto& [id, face] : candidates) {
    const std::optional<Vector3> normal = face.GetNormal();
    if (!normal) continue;
    OperandShell alone;
    alone.faces.push_back({face.LoopPolygons({}), *normal});
    if (FindShellFace(alone, point)) return face;
  }
  return std::nullopt;
}

std::vector<Edge> BoundaryEdges(const std::vector<Face>& faces, const Edge& seam) {
  std::vector<Edge> edges;
  for (const Face& face : faces) {
    for (const Loop& loop : face.GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) {
        if (use.GetEdge() != seam) edges.push_back(use.GetEdge());
      }
    }
  }
  return edges;
}

// Merges coplanar faces that came from different operands across the edge between them, keeping a merge only when
// it left one face covering both areas. A stop ends it between two seams.
void MergeSeams(ModelState& state, const ModelOperation& operation, const Entities& target,
                const SolidOperands& operands) {
  const std::vector<Edge> edges = target.GetEdges();
  // Nothing changes until the first seam, so the seam tests up to it only read faces and the shells and run in
  // parallel; the faces of each edge are looked up here, since that query updates the model's indices.
  std::vector<std::vector<Face>> faces_of(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) faces_of[i] = edges[i].GetFaces();
  std::vector<char> seam(edges.size(), 0);
  parallel::ParallelFor(edges.size(), kParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !StopRequested(); ++i) seam[i] = IsSeam(faces_of[i], operands) ? 1 : 0;
  });
  const auto first_seam = static_cast<size_t>(std::ranges::find(seam, 1) - seam.begin());
  for (size_t i = first_seam; i < edges.size() && !StopRequested(); ++i) {
    const Edge& edge = edges[i];
    if (!edge.IsValid()) continue;
    const std::vector<Face> faces = i == first_seam ? std::move(faces_of[i]) : edge.GetFaces();
    if (i != first_seam && !IsSeam(faces, operands)) continue;
    const double a0 = faces[0].GetArea({});
    const double a1 = faces[1].GetArea({});
    const std::optional<FaceSample> sample = SampleFace(faces[0]);
    const size_t count = target.GetFaces().size();
    const std::vector<Edge> boundary = BoundaryEdges(faces, edge);
    MutationWriter merge(state);
    if (!sample || !EraseEdgesKeepingCurves(state, operation, target, std::span(&edge, 1))) continue;
    if (target.GetFaces().size() + 1 != count) continue;
    const std::optional<Face> merged = CoveringFace(boundary, sample->point);
    if (!merged || std::abs(merged->GetArea({}) - (a0 + a1)) > kAreaTolerance * (a0 + a1)) continue;
    merge.Finish();
  }
}

}  // namespace boolean_evaluation
}  // namespace

std::expected<bool, ModelError> EvaluateSolidBoolean(const std::shared_ptr<ModelState>& state,
                                                     const ModelOperation& operation, MutationWriter& writer,
                                                     const Entities& target, const SolidOperands& operands,
                                                     SolidBooleanMode mode) {
  std::optional<StageScope> stage(std::in_place, EditStage::kPaste);
  // An operand all of whose faces settle leaves nothing to paste.
  std::vector<std::optional<EntitySnapshot>> snapshots;
  for (size_t k = 0; k < operands.count; ++k) {
    std::vector<DrawingElement> elements = boolean_evaluation::FacesAndEdges(*operands.entities[k]);
    {
      const StageScope settling(EditStage::kClassification);
      auto unsettled = LeaveOutSettledFaces(*state, operands, k, mode, std::move(elements));
      if (!unsettled) return std::unexpected(StoppedError());
      elements = *std::move(unsettled);
    }
    if (elements.empty()) {
      snapshots.emplace_back();
      continue;
    }
    auto snapshot = EntitySnapshot::Capture(*operands.entities[k], elements);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    snapshots.emplace_back(*std::move(snapshot));
  }
  if (const std::vector<DrawingElement> old = boolean_evaluation::FacesAndEdges(target); !old.empty()) {
    if (auto erased = target.EraseElements(operation, old); !erased) return std::unexpected(std::move(erased.error()));
    DeleteUnusedVertices(*state, operation, target, writer);
  }
  std::vector<DrawingElement> pasted;
  boolean_evaluation::PastedTags pasted_tags;
  for (size_t k = 0; k < operands.count; ++k) {
    if (!snapshots[k]) continue;
    // The whole target is checked once below, after the operands are pasted and integrated.
    auto copies = PasteSnapshot(target, operation, *snapshots[k], operands.transformation[k], PasteChecks::kByCaller);
    if (!copies) return std::unexpected(std::move(copies.error()));
    if (auto adopted = boolean_evaluation::AdoptPasted(*state, operation, writer, *copies, operands, k); !adopted) {
      return std::unexpected(std::move(adopted.error()));
    }
    pasted.insert(pasted.end(), copies->begin(), copies->end());
    for (const DrawingElement& copy : *copies) {
      if (copy.GetType() == EntityType::kFace) pasted_tags.emplace_back(copy.GetId(), k + 1);
    }
  }
  stage.emplace(EditStage::kClassification);
  const std::expected<bool, parallel::Stopped> touches = AnyShellsTouch(operands.shell);
  if (!touches) return std::unexpected(StoppedError());
  const bool touching = *touches;
  if (touching) {
    const StageScope rebuild(EditStage::kRebuild);
    auto integrated = IntegrateGeometry(state, target.GetContext(), pasted, IntegrationMode::kSolidResult);
    if (!integrated) return std::unexpected(std::move(integrated.error()));
  }
  if (StopRequested()) return std::unexpected(StoppedError());
  stage.emplace(EditStage::kValidation);
  const uint64_t context = target.GetContext();
  if (std::optional<ModelError> invalid = ValidateEntities(*state, std::span(&context, 1), 1)) {
    return std::unexpected(*std::move(invalid));
  }
  state->NoteContextChange(operation.GetToken(), context, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  stage.reset();

  // Shells that touch nowhere leave each pasted face as it came, on its operand's surface: its operand's tag then
  // only spares it the cut against its own operand's faces, which meet it along its edges alone. Where they touch,
  // integration may have merged faces, and every face is sampled.
  if (touching) {
    pasted_tags.clear();
  } else {
    std::ranges::sort(pasted_tags);
  }
  if (auto cut = boolean_evaluation::CutAndClassify(*state, operation, target, operands, mode, pasted_tags); !cut) {
    return std::unexpected(std::move(cut.error()));
  }
  stage.emplace(EditStage::kCleanup);
  if (auto unique = boolean_evaluation::EraseDuplicates(*state, operation, target); !unique) {
    return std::unexpected(std::move(unique.error()));
  }
  if (StopRequested()) return std::unexpected(StoppedError());
  // A seam lies between coplanar faces of different operands, which only shells that touch can have.
  if (touching) boolean_evaluation::MergeSeams(*state, operation, target, operands);
  if (StopRequested()) return std::unexpected(StoppedError());
  if (auto tidy = EraseLooseEdges(*state, operation, target); !tidy) return std::unexpected(std::move(tidy.error()));
  if (StopRequested()) return std::unexpected(StoppedError());
  DeleteUnusedVertices(*state, operation, target, writer);
  if (StopRequested()) return std::unexpected(StoppedError());

  stage.emplace(EditStage::kValidation);
  if (target.GetFaces().empty()) return false;
  if (IsClosedSolid(target)) return true;
  return std::unexpected(boolean_evaluation::NotClosed());
}

}  // namespace model::detail
