// Intersecting faces: pairing faces through a box tree, welding loose pieces, drawing the edges face by face.
#include "model/IntersectFaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PlanarPolygon.h"
#include "core/detail/StageScope.h"
#include "derived/detail/FaceSets.h"
#include "foundation/geometry/BoxTree.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/EdgeInsertionResult.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Loop.h"
#include "model/StopCheck.h"
#include "model/Vertex.h"
#include "solids/detail/CoplanarFaceSlots.h"
#include "solids/detail/IntersectFacesGeometry.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/FaceFillPolicy.h"
#include "topology/detail/IntegrateGeometry.h"
#include "topology/detail/LaidRun.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model {
namespace {
namespace intersect_faces {

using detail::IntersectionFace;
using detail::IntersectionSegment;
using Point3 = cgmath::Point3<double>;

constexpr double kTolerance = 1e-9;
// Pairing a face costs a tree query and a few plane cuts, enough to split the pass from this many faces on.
constexpr size_t kParallelFaces = 256;

struct CoplanarPair {
  EntityId first;
  EntityId second;
};

bool SameOccurrence(const FaceOccurrence& a, const FaceOccurrence& b) {
  return a.face == b.face && a.transform.ToArray() == b.transform.ToArray();
}

cgmath::BBox3<double> Grown(const cgmath::BBox3<double>& box, double margin) {
  const cgmath::Vector3<double> grow{margin, margin, margin};
  return {box.min - grow, box.max + grow};
}

bool InsideTarget(const FaceOccurrence& occurrence, detail::ModelState& state, uint64_t context) {
  return occurrence.transform == cgmath::Affine3<double>() &&
         state.FindOwnerContext(occurrence.face.GetId()).value_or(0) == context;
}

// The faces whose crossing gave a segment: the index of each in the first and in the second list.
struct SegmentFaces {
  size_t first;
  size_t second;
};

// The segments of every candidate pair with the faces that gave each, and the coplanar overlapping pairs of the
// target's own faces.
void PairFaces(std::span<const FaceOccurrence> faces, std::span<const FaceOccurrence> others,
               std::span<const std::optional<IntersectionFace>> first,
               std::span<const std::optional<IntersectionFace>> second, bool self, detail::ModelState& state,
               uint64_t context, std::vector<IntersectionSegment>& segments, std::vector<SegmentFaces>& sources,
               std::vector<CoplanarPair>& coplanar) {
  std::vector<cgmath::BBox3<double>> boxes;
  std::vector<size_t> indices;
  for (size_t j = 0; j < second.size(); ++j) {
    if (!second[j]) continue;
    boxes.push_back(Grown(second[j]->bounds, kTolerance));
    indices.push_back(j);
  }
  geometry::BoxTree tree;
  tree.Build(std::move(boxes));
  // Pairing only reads the faces, the tree and the owner table; each face keeps its own findings, joined in face
  // order, so the result is the same on any number of threads.
  struct Found {
    std::vector<IntersectionSegment> segments;
    std::vector<size_t> partners;  // per segment, the face of the second list
    std::vector<CoplanarPair> coplanar;
  };
  std::vector<Found> found(first.size());
  parallel::ParallelFor(first.size(), kParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !StopRequested(); ++i) {
      if (!first[i]) continue;
      const cgmath::BBox3<double> grown = Grown(first[i]->bounds, kTolerance);
      for (const size_t k : tree.Query(first[i]->bounds)) {
        const size_t j = indices[k];
        if (self && j <= i) continue;
        if (faces[i].source_index != 0 && faces[i].source_index == others[j].source_index) continue;
        if (SameOccurrence(faces[i], others[j])) continue;
        if (!grown.Intersects(second[j]->bounds)) continue;
        const bool coplanar_pair = detail::IntersectFacePair(*first[i], *second[j], found[i].segments);
        found[i].partners.resize(found[i].segments.size(), j);
        if (coplanar_pair && InsideTarget(faces[i], state, context) && InsideTarget(others[j], state, context)) {
          found[i].coplanar.push_back({faces[i].face.GetId(), others[j].face.GetId()});
        }
      }
    }
  });
  for (size_t i = 0; i < found.size(); ++i) {
    segments.insert(segments.end(), found[i].segments.begin(), found[i].segments.end());
    for (const size_t j : found[i].partners) sources.push_back({i, j});
    coplanar.insert(coplanar.end(), found[i].coplanar.begin(), found[i].coplanar.end());
  }
}

// Joins the loose pieces of the target that the coplanar pairs overlap into the piece with the most edges, so that
// a box set onto a slab is one surface before it is cut.
std::expected<void, ModelError> WeldCoplanarPieces(const Entities& target,
                                                   const std::shared_ptr<detail::ModelState>& state,
                                                   const ModelOperation& operation,
                                                   std::span<const CoplanarPair> coplanar) {
  if (coplanar.empty()) return {};
  const std::vector<Edge> edges = target.GetEdges();
  const std::vector<Face> faces = target.GetFaces();
  std::unordered_map<EntityId, size_t> slot_of;
  std::vector<EntityId> vertex_of_slot;
  const auto slot = [&](EntityId vertex) {
    const auto [found, added] = slot_of.try_emplace(vertex, vertex_of_slot.size());
    if (added) vertex_of_slot.push_back(vertex);
    return found->second;
  };
  std::vector<std::pair<size_t, size_t>> edge_ends;
  for (const Edge& edge : edges) edge_ends.emplace_back(slot(edge.GetStart().GetId()), slot(edge.GetEnd().GetId()));
  std::vector<std::vector<size_t>> face_starts;
  for (const Face& face : faces) {
    std::vector<size_t>& starts = face_starts.emplace_back();
    for (const Loop& loop : face.GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) starts.push_back(slot(use.GetEdge().GetStart().GetId()));
    }
  }
  detail::FaceSets vertices(vertex_of_slot.size());
  for (const auto& [start, end] : edge_ends) vertices.Join(start, end);
  for (const std::vector<size_t>& starts : face_starts) {
    for (size_t k = 1; k < starts.size(); ++k) vertices.Join(starts[k - 1], starts[k]);
  }
  std::unordered_map<size_t, size_t> edge_count;
  for (const auto& [start, end] : edge_ends) ++edge_count[vertices.Root(start)];
  std::unordered_map<EntityId, size_t> face_root;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!face_starts[i].empty()) face_root.emplace(faces[i].GetId(), vertices.Root(face_starts[i].front()));
  }

  // Roots of the pieces the pairs join, by vertex id, and the sets of pieces that become one.
  std::map<EntityId, size_t> involved;
  std::unordered_map<size_t, size_t> piece_of_root;
  std::vector<size_t> piece_roots;
  const auto piece = [&](size_t root) {
    const auto [found, added] = piece_of_root.try_emplace(root, piece_roots.size());
    if (added) piece_roots.push_back(root);
    return found->second;
  };
  std::vector<std::pair<size_t, size_t>> joins;
  for (const CoplanarPair& pair : coplanar) {
    const auto a = face_root.find(pair.first);
    const auto b = face_root.find(pair.second);
    if (a == face_root.end() || b == face_root.end() || a->second == b->second) continue;
    joins.emplace_back(piece(a->second), piece(b->second));
    involved.emplace(vertex_of_slot[a->second], a->second);
    involved.emplace(vertex_of_slot[b->second], b->second);
  }
  detail::FaceSets pieces(piece_roots.size());
  for (const auto& [a, b] : joins) pieces.Join(a, b);
  std::unordered_map<size_t, size_t> representative;  // piece set root -> vertex root
  for (const auto& [id, root] : involved) {
    const size_t set = pieces.Root(piece_of_root.at(root));
    const auto [found, added] = representative.try_emplace(set, root);
    if (!added && edge_count[root] > edge_count[found->second]) found->second = root;
  }
  std::set<size_t> welded;
  for (const auto& [id, root] : involved) {
    if (representative.at(pieces.Root(piece_of_root.at(root))) != root) welded.insert(root);
  }
  if (welded.empty()) return {};
  std::vector<DrawingElement> elements;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (welded.contains(vertices.Root(edge_ends[i].first))) elements.push_back(edges[i]);
  }
  for (size_t i = 0; i < faces.size(); ++i) {
    const auto root = face_root.find(faces[i].GetId());
    if (root != face_root.end() && welded.contains(root->second)) elements.push_back(faces[i]);
  }
  auto integrated =
      detail::IntegrateGeometry(state, target.GetContext(), elements, detail::IntegrationMode::kIntersection);
  if (!integrated) return std::unexpected(std::move(integrated.error()));
  state->NoteContextChange(operation.GetToken(), target.GetContext(),
                           ChangeCategory::kGeometry | ChangeCategory::kTopology);
  return {};
}

double DistanceToSegment(const Point3& p, const Point3& a, const Point3& b) {
  const cgmath::Vector3<double> ab = b - a;
  const double squared = cgmath::Dot(ab, ab);
  const double t = squared > 0 ? std::clamp(cgmath::Dot(p - a, ab) / squared, 0.0, 1.0) : 0.0;
  return cgmath::Length(p - (a + ab * t));
}

cgmath::BBox3<double> SegmentBox(const IntersectionSegment& segment) {
  return Grown(cgmath::BBox3<double>::FromCorners(segment.start, segment.end), 2 * kTolerance);
}

struct EdgeEnds {
  Point3 start;
  Point3 end;
};

EdgeEnds EndsOf(const detail::ModelState& state, EntityId edge) {
  const auto& record = state.entities[edge].payload.Get<detail::EdgeRecord>();
  return {state.entities[record.start].payload.Get<detail::VertexRecord>().position,
          state.entities[record.end].payload.Get<detail::VertexRecord>().position};
}

// An edge of the context joins the segment's two ends.
bool AlreadyDrawn(detail::ModelState& state, uint64_t context, const IntersectionSegment& segment) {
  for (const EntityId edge : state.EdgesInBox(context, SegmentBox(segment))) {
    const EdgeEnds ends = EndsOf(state, edge);
    const auto same = [](const Point3& a, const Point3& b) { return cgmath::Length(a - b) <= kTolerance; };
    if ((same(ends.start, segment.start) && same(ends.end, segment.end)) ||
        (same(ends.start, segment.end) && same(ends.end, segment.start))) {
      return true;
    }
  }
  return false;
}

bool OnSegment(const Point3& p, const Point3& a, const Point3& b) {
  return DistanceToSegment(p, a, b) <= kTolerance;
}

// Appends the edges that now lie along the segment to `along`, and those of them that lie along none of the edges
// it met before drawing (`before`) to `added` as well.
void CollectEdgesAlong(detail::ModelState& state, uint64_t context, const IntersectionSegment& segment,
                       std::span<const EdgeEnds> before, std::vector<EntityId>& along, std::vector<EntityId>& added) {
  for (const EntityId edge : state.EdgesInBox(context, SegmentBox(segment))) {
    const EdgeEnds ends = EndsOf(state, edge);
    if (!OnSegment(ends.start, segment.start, segment.end) || !OnSegment(ends.end, segment.start, segment.end)) {
      continue;
    }
    along.push_back(edge);
    const bool existed = std::ranges::any_of(before, [&](const EdgeEnds& old) {
      return OnSegment(ends.start, old.start, old.end) && OnSegment(ends.end, old.start, old.end);
    });
    if (!existed) added.push_back(edge);
  }
}

void SortUnique(std::vector<EntityId>& ids) {
  std::ranges::sort(ids);
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
}

// Draws the segments face by face: the edges of each laid in turn, exactly as drawing it lays them, then the faces
// of each face's plane split by all of its segments at once instead of once per segment, and every other face whose
// edges were split given the pieces once; the faces are captured before the first segment is laid. Fills `added`
// with the new edges along the segments, ascending. False when that pass cannot promise the faces drawing one
// segment after another gives; the caller's scope then takes it all back.
std::expected<bool, ModelError> DrawFaceByFace(detail::ModelState& state, uint64_t context,
                                               std::span<const IntersectionSegment> segments,
                                               std::span<const SegmentFaces> sources,
                                               std::span<const std::optional<IntersectionFace>> first,
                                               std::span<const std::optional<IntersectionFace>> second,
                                               std::span<const std::vector<EdgeEnds>> neighbours,
                                               std::vector<EntityId>& added) {
  // Drawing fills the regions its edges close; the pass refuses the regions that no face holds.
  const detail::FaceFillPolicy fill{.fill_faces = true, .accept_loop = {}, .fill_reused_edges = false};
  struct FaceSegments {
    const IntersectionFace* face;
    std::vector<size_t> segments;
  };
  // Faces of one plane, such as the two triangles of a flat quad, are split in one pass while both are whole.
  std::vector<FaceSegments> faces;
  detail::CoplanarFaceSlots slots;
  const auto note = [&](const IntersectionFace& face, size_t segment) {
    const detail::CoplanarFaceSlots::Slot slot = slots.SlotOf(face);
    if (slot.fresh) faces.push_back({&face, {}});
    std::vector<size_t>& noted = faces[slot.index].segments;
    if (noted.empty() || noted.back() != segment) noted.push_back(segment);
  };
  std::vector<detail::BBox3> boxes;
  boxes.reserve(segments.size());
  for (const IntersectionSegment& segment : segments) boxes.push_back(SegmentBox(segment));
  detail::LaidRun run(state, context, boxes, fill);
  for (size_t s = 0; s < segments.size(); ++s) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const IntersectionSegment& segment = segments[s];
    if (AlreadyDrawn(state, context, segment)) continue;
    // Drawing refuses such a segment with its own error, which drawing one by one then gives.
    if (detail::SegmentEndsError(state, context, segment.start, segment.end)) return false;
    auto laid = detail::LaySegmentForRun(state, context, segment.start, segment.end, fill);
    if (!laid) return std::unexpected(std::move(laid.error()));
    detail::RestoreCurveChainsAt(state, context, laid->split.crossing_vertices);
    run.NoteSplits(laid->split_edges);
    note(*first[sources[s].first], s);
    note(*second[sources[s].second], s);
  }
  // The rebuilds make no edges, so what lies along each segment is read once, before them.
  std::vector<std::vector<EntityId>> along(segments.size());
  std::vector<std::vector<EntityId>> added_along(segments.size());
  for (const FaceSegments& face : faces) {
    for (const size_t s : face.segments) {
      if (StopRequested()) return std::unexpected(StoppedError());
      if (along[s].empty()) CollectEdgesAlong(state, context, segments[s], neighbours[s], along[s], added_along[s]);
    }
  }
  std::vector<EntityId> face_edges;
  std::vector<EntityId> face_added;
  for (const FaceSegments& face : faces) {
    if (StopRequested()) return std::unexpected(StoppedError());
    face_edges.clear();
    face_added.clear();
    for (const size_t s : face.segments) {
      face_edges.insert(face_edges.end(), along[s].begin(), along[s].end());
      face_added.insert(face_added.end(), added_along[s].begin(), added_along[s].end());
    }
    SortUnique(face_edges);
    SortUnique(face_added);
    const detail::Plane plane = detail::MakeNormalFrame(face.face->loops.front().front(), face.face->normal);
    auto rebuilt = run.RebuildPlaneNear(plane, face_edges, face_added);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    if (!*rebuilt) return false;
  }
  if (StopRequested()) return std::unexpected(StoppedError());
  auto finished = run.Finish(std::nullopt, {}, {});
  if (!finished) return std::unexpected(std::move(finished.error()));
  if (!*finished) return false;
  for (const std::vector<EntityId>& edges : added_along) added.insert(added.end(), edges.begin(), edges.end());
  SortUnique(added);
  return true;
}

}  // namespace intersect_faces
}  // namespace

std::expected<std::vector<Edge>, ModelError> IntersectFaces(const Entities& target, const ModelOperation& operation,
                                                            std::span<const FaceOccurrence> faces,
                                                            std::span<const FaceOccurrence> others) {
  return detail::IntersectFacesDrawing(target, operation, faces, others, {});
}

namespace detail {

std::expected<std::vector<Edge>, ModelError> IntersectFacesDrawing(const Entities& target,
                                                                   const ModelOperation& operation,
                                                                   std::span<const FaceOccurrence> faces,
                                                                   std::span<const FaceOccurrence> others,
                                                                   const SegmentFilter& draws) {
  using intersect_faces::EdgeEnds;
  const detail::StageScope stage(EditStage::kIntersection);
  auto locked = detail::LockActiveState(target.GetState(), operation,
                                        "intersecting faces requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::shared_ptr<detail::ModelState>& state = *locked;
  const uint64_t context = target.GetContext();
  if (!target.IsValid()) {
    return std::unexpected(detail::InvalidContextError(context));
  }
  const bool self = faces.data() == others.data() && faces.size() == others.size();
  auto first = detail::CollectIntersectionFaces(state, faces);
  if (!first) return std::unexpected(std::move(first.error()));
  auto second = self ? first : detail::CollectIntersectionFaces(state, others);
  if (!second) return std::unexpected(std::move(second.error()));

  std::vector<detail::IntersectionSegment> segments;
  std::vector<intersect_faces::SegmentFaces> sources;
  std::vector<intersect_faces::CoplanarPair> coplanar;
  intersect_faces::PairFaces(faces, others, *first, *second, self, *state, context, segments, sources, coplanar);
  if (StopRequested()) return std::unexpected(StoppedError());
  if (draws) {
    size_t kept = 0;
    for (size_t s = 0; s < segments.size(); ++s) {
      if (!draws(segments[s])) continue;
      segments[kept] = segments[s];
      sources[kept] = sources[s];
      ++kept;
    }
    segments.resize(kept);
    sources.resize(kept);
    if (StopRequested()) return std::unexpected(StoppedError());
  }

  std::optional<detail::StageScope> rebuild(std::in_place, EditStage::kRebuild);
  detail::MutationWriter writer(*state);
  if (auto welded = intersect_faces::WeldCoplanarPieces(target, state, operation, coplanar); !welded) {
    return std::unexpected(std::move(welded.error()));
  }
  // The edges each segment met before drawing, so that the result leaves out what already lay along it.
  std::vector<std::vector<EdgeEnds>> neighbours;
  neighbours.reserve(segments.size());
  for (const detail::IntersectionSegment& segment : segments) {
    if (StopRequested()) return std::unexpected(StoppedError());
    std::vector<EdgeEnds>& near = neighbours.emplace_back();
    for (const EntityId edge : state->EdgesInBox(context, intersect_faces::SegmentBox(segment))) {
      near.push_back(intersect_faces::EndsOf(*state, edge));
    }
  }
  bool face_by_face = false;
  std::vector<EntityId> found;
  {
    detail::MutationWriter pass(*state);
    const auto drawn =
        intersect_faces::DrawFaceByFace(*state, context, segments, sources, *first, *second, neighbours, found);
    if (StopRequested()) return std::unexpected(StoppedError());
    if (drawn && *drawn) {
      pass.Finish();
      face_by_face = true;
    }
  }
  if (!face_by_face) {
    for (const detail::IntersectionSegment& segment : segments) {
      if (StopRequested()) return std::unexpected(StoppedError());
      // Faces that meet at an edge cross along it: drawing that edge again would change nothing.
      if (intersect_faces::AlreadyDrawn(*state, context, segment)) continue;
      auto added = target.AddEdge(operation, segment.start, segment.end, std::nullopt, FaceFill{.fill = true});
      if (!added) return std::unexpected(std::move(added.error()));
    }
  }
  writer.Finish();
  rebuild.reset();

  if (!face_by_face) {
    found.clear();
    std::vector<EntityId> along;
    for (size_t s = 0; s < segments.size(); ++s) {
      if (StopRequested()) return std::unexpected(StoppedError());
      intersect_faces::CollectEdgesAlong(*state, context, segments[s], neighbours[s], along, found);
    }
    intersect_faces::SortUnique(found);
  }
  std::vector<Edge> result;
  result.reserve(found.size());
  for (const EntityId edge : found) result.emplace_back(target.GetState(), edge);
  return result;
}

}  // namespace detail
}  // namespace model
