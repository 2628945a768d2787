// Building a query scene: from the model alone by walking its occurrences, or from the previous scene and the
// change set that leads from it, sharing unchanged geometry.
#include <utility>

#include "detail/QueryScene.h"
#include "model/ContextOccurrence.h"
#include "model/Entities.h"
#include "model/LinearDimension.h"
#include "model/SectionCut.h"
#include "model/SectionPlaneOccurrence.h"
#include "model/Text.h"

namespace viewport::detail {
namespace {

// The geometry of `context` from the cache, built and stored when the cache has none.
std::shared_ptr<const QueryGeometry> CachedGeometry(GeometryCache& cache, const model::Entities& context) {
  // The reference points into the cache, so the assignment below stores the new geometry. Later
  // requests for the same context get the same pointer, and the run and replacement tests rely on
  // that identity.
  std::shared_ptr<const QueryGeometry>& entry = cache[context.GetContext()];
  if (!entry) entry = BuildQueryGeometry(context);
  return entry;
}

// An appearance change counts like a geometry change here, so either one stops the old geometry
// from being shared as it is.
bool ContextKeptGeometry(const model::ModelChangeSet& changes, const model::Entities& context) {
  return !model::HasAny(changes.GetContextChangeKinds(context),
                        model::ChangeCategory::kGeometry | model::ChangeCategory::kAppearance);
}

// The previous scene still describes the model as it was just before `changes`.
bool MayReuse(const model::Model& model, const QueryScene* previous, const model::ModelChangeSet* changes) {
  // The null tests come first because the rest dereferences both pointers. The revisions must join
  // without a gap: a previous scene at 7, changes from 7 to 9 and a model at 9 fit, while a model
  // already at 10 does not.
  return previous != nullptr && changes != nullptr && changes->IsForModel(model) &&
         previous->serial == model.GetSerial() && previous->revision == changes->GetRevisionBefore() &&
         changes->GetRevisionAfter() == model.GetRevision() && !changes->GetFlag();
}

// Carried occurrences keep their old clip planes, so a previous scene with any clipping has to be
// gathered afresh instead.
bool PreviousHasClipping(const QueryScene& previous) {
  return !previous.section_cut_segments.empty() || previous.any_clip_planes;
}

// Only the steps are compared, not the leaf, which lets a record's path match the path of the
// occurrence that holds it.
bool SameSteps(const model::InstancePath& a, const model::InstancePath& b) {
  const auto a_steps = a.GetSteps();
  const auto b_steps = b.GetSteps();
  if (a_steps.size() != b_steps.size()) return false;
  for (size_t i = 0; i < a_steps.size(); ++i) {
    if (!(a_steps[i] == b_steps[i])) return false;
  }
  return true;
}

// Moves `position` past the records that belong to `occurrence_path`, copying them unless `changed`, and returns
// how many were copied. The records of one occurrence lie together, in occurrence order.
template <typename Record>
size_t CopyOccurrenceRecords(const std::vector<Record>& from, size_t& position,
                             const model::InstancePath& occurrence_path, bool changed, std::vector<Record>& to) {
  const size_t start = to.size();
  // The cursor is kept by the caller between calls. For records under A, A, B, the call for A
  // moves it from 0 to 2 and the call for B takes the third; an occurrence without records leaves
  // it in place. It also advances when `changed` is set, or the stale records would block those
  // behind them.
  for (; position < from.size() && SameSteps(from[position].path, occurrence_path); ++position) {
    if (!changed) to.push_back(from[position]);
  }
  return to.size() - start;
}

// Extends the last run up to `end` when it has `geometry`, else starts a run.
void ExtendRuns(std::vector<GeometryRun>& runs, uint64_t end, const std::shared_ptr<const QueryGeometry>& geometry) {
  // Runs are joined by pointer identity, not by equal content. `end` is exclusive: a run ending at
  // 3 that gets one more occurrence of the same geometry ends at 4.
  if (!runs.empty() && runs.back().geometry == geometry) {
    runs.back().end = end;
  } else {
    runs.push_back({end, geometry});
  }
}

// Numbers the items of `count` more occurrences of a geometry with `edges` edges and `faces` faces. Kept in locals,
// the sums of a long run need not go through memory at every occurrence.
void NumberOccurrences(QueryScene& scene, uint64_t count, uint64_t edges, uint64_t faces) {
  const size_t first = scene.item_numbers.size();
  scene.item_numbers.resize(first + count);
  // Taken after the resize, which may move the storage.
  ItemNumbers* numbers = scene.item_numbers.data() + first;
  uint64_t edge_count = scene.edge_count;
  uint64_t face_count = scene.face_count;
  for (uint64_t k = 0; k < count; ++k) {
    // Each occurrence gets the totals before its own items are added. With an edge count of 10 and
    // three occurrences of 4 edges, the first numbers are 10, 14 and 18, and the scene's count
    // becomes 22.
    numbers[k] = {edge_count, face_count};
    edge_count += edges;
    face_count += faces;
  }
  scene.edge_count = edge_count;
  scene.face_count = face_count;
}

// Carries the previous occurrences over, sharing those of unchanged contexts, giving the others their context's
// new geometry and gathering their annotations again. Returns the positions of the occurrences whose geometry
// changed, ascending. The occurrences of a run are read only when its geometry changed, its context changed, some
// may have been turned to face the camera, or records of the previous scene may belong to them.
std::vector<uint64_t> CarryOccurrences(const QueryScene& previous, const model::ModelChangeSet& changes,
                                       QueryScene& scene, GeometryCache& cache) {
  scene.any_facing = previous.any_facing;
  // Starts from the previous list as a whole; the loop below then touches only those entries that
  // must differ.
  scene.occurrences = previous.occurrences;
  scene.item_numbers.reserve(previous.occurrences.size());
  scene.geometry_runs.reserve(previous.geometry_runs.size());
  std::vector<uint64_t> with_new_geometry;
  size_t guide_position = 0;
  size_t annotation_position = 0;
  size_t plane_position = 0;
  uint64_t i = 0;
  for (const GeometryRun& run : previous.geometry_runs) {
    const std::shared_ptr<const QueryGeometry> geometry = CachedGeometry(cache, run.geometry->context);
    const bool changed = model::HasAny(changes.GetContextChangeKinds(run.geometry->context));
    // A context that kept its geometry has the very same pointer in the cache, so a different
    // pointer means new geometry.
    const bool replaced = geometry != run.geometry;
    const uint64_t edges = geometry->edges.size();
    const uint64_t faces = geometry->faces.size();
    ExtendRuns(scene.geometry_runs, run.end, geometry);
    // The cursors move in occurrence order, so once all three have reached the end, no later
    // occurrence can own a record.
    const bool records_left = guide_position < previous.guides.size() ||
                              annotation_position < previous.annotations.size() ||
                              plane_position < previous.section_planes.size();
    // Skipping is allowed only when no records are left. Otherwise a cursor would stay on a record
    // of a skipped occurrence, and no later path would match it.
    if (!replaced && !previous.any_facing && !changed && !records_left) {
      NumberOccurrences(scene, run.end - i, edges, faces);
      i = run.end;
      continue;
    }
    for (; i < run.end; ++i) {
      NumberOccurrences(scene, 1, edges, faces);
      const QueryOccurrence& old = previous.occurrences[i];
      // The previous scene's last facing update may have turned it.
      if (replaced || (previous.any_facing && old.facing && old.transform != old.base_transform)) {
        QueryOccurrence& occurrence = scene.occurrences.Mutable(i);
        // `i` only grows, which keeps this list ascending for the index carry that receives it.
        if (replaced) with_new_geometry.push_back(i);
        occurrence.geometry = geometry;
        // The turn is dropped because the new scene does not take over the camera it was made for;
        // UpdateFacing applies a fresh one.
        occurrence.transform = occurrence.base_transform;
      }
      CopyOccurrenceRecords(previous.guides, guide_position, old.path, changed, scene.guides);
      CopyOccurrenceRecords(previous.annotations, annotation_position, old.path, changed, scene.annotations);
      const size_t planes_copied =
          CopyOccurrenceRecords(previous.section_planes, plane_position, old.path, changed, scene.section_planes);
      if (planes_copied > 0) {
        // The copied records still hold the bounds of the previous scene, so the bounds are read
        // again, once for all planes of the occurrence.
        const std::optional<cgmath::BBox3<double>> bounds = old.path.GetEntities().GetBounds();
        // The fresh copies are the last `planes_copied` records: with 7 records of which 2 were
        // just copied, positions 5 and 6 are updated.
        for (size_t k = scene.section_planes.size() - planes_copied; k < scene.section_planes.size(); ++k) {
          scene.section_planes[k].context_bounds = bounds;
        }
      }
      // The new records are appended at the point where the old ones were left out, which keeps
      // all lists in occurrence order for the next carry. The base transform is passed, so they
      // start without a camera turn.
      if (changed) GatherAnnotations(scene, old.path, old.path.GetEntities(), old.base_transform, old.facing);
    }
  }
  // The copies may carry turns of the previous scene's last facing update.
  for (GuideRecord& guide : scene.guides) {
    if (!guide.facing) continue;
    guide.transform = guide.base_transform;
    guide.world_point = guide.transform.TransformPoint(guide.element.GetPosition());
    guide.world_direction = guide.transform.TransformVector(guide.element.GetDirection());
  }
  for (AnnotationRecord& annotation : scene.annotations) {
    if (annotation.facing) annotation.transform = annotation.base_transform;
  }
  return with_new_geometry;
}

}  // namespace

// Appends the records of one occurrence to the scene, both in the full walk and for changed
// contexts in a carry. Elements whose leaf cannot be attached to the path are left out. Callers
// must go through the occurrences in order, because CopyOccurrenceRecords depends on records of
// one occurrence lying together.
void GatherAnnotations(QueryScene& scene, const model::InstancePath& path, const model::Entities& context,
                       const cgmath::Affine3<double>& transform, const std::optional<FacingFrame>& facing) {
  for (const model::Guide& guide : context.GetGuides()) {
    auto leaf = path.AttachLeaf(guide);
    if (!leaf) continue;
    // The transform is stored twice: once as the current one, which a facing update overwrites,
    // and once as the base from which each turn is computed.
    scene.guides.push_back({guide, std::move(*leaf), transform.TransformPoint(guide.GetPosition()),
                            transform.TransformVector(guide.GetDirection()), transform, facing, transform});
  }
  const auto add_annotation = [&](const model::DrawingElement& element) {
    auto leaf = path.AttachLeaf(element);
    if (leaf) scene.annotations.push_back({element, std::move(*leaf), transform, facing, transform});
  };
  for (const model::Text& text : context.GetTexts()) add_annotation(text);
  for (const model::LinearDimension& dimension : context.GetDimensions()) add_annotation(dimension);
  const std::vector<model::SectionPlane> planes = context.GetSectionPlanes();
  if (planes.empty()) return;
  // Bounds are requested only once a section plane is known to exist, and all planes of the
  // context share them.
  const std::optional<cgmath::BBox3<double>> bounds = context.GetBounds();
  for (const model::SectionPlane& plane : planes) {
    auto leaf = path.AttachLeaf(plane);
    if (leaf) scene.section_planes.push_back({plane, std::move(*leaf), transform, bounds});
  }
}

// Fills the scene by a full walk from the root, used when nothing can be carried over. A cache
// already seeded with reused geometries still spares their rebuilding here.
std::expected<void, ViewportError> GatherOccurrences(const model::Model& model, const model::InstancePath& root,
                                                     bool any_active_section_plane, QueryScene& scene,
                                                     GeometryCache& cache) {
  const model::Entities root_context = model.GetRootEntities();
  auto walked = model::VisitContextOccurrences(root, [&](const model::ContextOccurrence& occurrence) {
    std::shared_ptr<const QueryGeometry> geometry = CachedGeometry(cache, occurrence.entities);
    // The walk composes the steps' placements from the root down, as the path's own transformation does.
    const cgmath::Affine3<double>& base = occurrence.transform;
    std::optional<FacingFrame> facing;
    if (occurrence.facing_camera) {
      // The step count becomes the depth that FacingTurn compares with the active path.
      facing = FacingFrame{occurrence.facing_camera->transform, occurrence.facing_camera->step_count};
      scene.any_facing = true;
    }
    std::vector<ClipPlane> clip_planes;
    if (any_active_section_plane) {
      for (const model::SectionPlaneOccurrence& plane : model::CollectSectionPlanes(root_context, occurrence.path)) {
        clip_planes.push_back({plane.point, plane.normal});
      }
    }
    // Stored before the counts grow, so these are the numbers of the occurrence's first edge and
    // face.
    scene.item_numbers.push_back({scene.edge_count, scene.face_count});
    scene.edge_count += geometry->edges.size();
    scene.face_count += geometry->faces.size();
    if (!clip_planes.empty()) scene.any_clip_planes = true;
    // Must run before the push below, which moves `geometry` away. The occurrence is not in the
    // list yet, hence the 1 added to get the exclusive end.
    ExtendRuns(scene.geometry_runs, scene.occurrences.size() + 1, geometry);
    scene.occurrences.push_back({std::move(geometry), occurrence.path, base, facing, base, std::move(clip_planes)});
    GatherAnnotations(scene, occurrence.path, occurrence.entities, base, facing);
  });
  if (!walked) return std::unexpected(ViewportError{kInvalidPath, walked.error().message});
  return {};
}

// Seeds a geometry cache from adopted and previous geometries, then either carries the previous
// occurrences over or walks the model, and last adds the section cut segments. `previous` and
// `changes` may both be null, which leads to the full walk.
std::expected<std::unique_ptr<QueryScene>, ViewportError> BuildQueryScene(const model::Model& model,
                                                                          const QueryScene* previous,
                                                                          const model::ModelChangeSet* changes,
                                                                          AdoptedGeometries adopted) {
  auto root = model::InstancePath::Root(model);
  if (!root) return std::unexpected(ViewportError{kNoBoundModel, root.error().message});
  auto scene = std::make_unique<QueryScene>(*root);
  scene->revision = model.GetRevision();
  scene->serial = model.GetSerial();
  scene->units = model.GetUnitSettings();

  const bool reuse = MayReuse(model, previous, changes);
  GeometryCache cache;
  // Adopted geometries go in first and so take precedence over those of the previous scene. One
  // that yields no geometry is skipped, and its context is handled like any other.
  for (auto& [context, taken] : adopted) {
    auto geometry = std::move(taken.geometry).AdoptFor(model::Entities(model.GetState(), context), taken.id_offset);
    if (geometry) cache.emplace(context, std::move(geometry));
  }
  if (reuse) {
    for (const GeometryRun& run : previous->geometry_runs) {
      const model::Entities& context = run.geometry->context;
      // A context can appear in several runs, and it may have been adopted already; the first
      // entry stands.
      if (cache.contains(context.GetContext())) continue;
      // Tried from cheapest to dearest: share the pointer, move the old geometry, or update it for
      // changed ids. A context that fits none of these stays out of the cache and is built when
      // CachedGeometry first asks for it.
      if (ContextKeptGeometry(*changes, context)) {
        cache.emplace(context.GetContext(), run.geometry);
      } else if (const auto motion = changes->GetContextMotion(context.GetContext())) {
        cache.emplace(context.GetContext(), MoveQueryGeometry(*run.geometry, *motion));
      } else if (changes->HasChangedEntityIds()) {
        cache.emplace(context.GetContext(), UpdateQueryGeometry(run.geometry, model, *changes));
      }
    }
  }
  const bool any_active_section_plane = model::AnyActiveSectionPlane(model);
  // A carry takes the occurrence list with its paths, base transforms and clip planes as it was,
  // so it is ruled out by active section planes, by earlier clipping and by the listed kinds of
  // change. `reuse` has to stand first, since it guarantees that both pointers used after it are
  // set.
  const bool incremental = reuse && !any_active_section_plane &&
                           !model::HasAny(changes->GetChangeKinds(),
                                          model::ChangeCategory::kContents | model::ChangeCategory::kAppearance |
                                              model::ChangeCategory::kVisibility | model::ChangeCategory::kMetadata) &&
                           !PreviousHasClipping(*previous);
  if (incremental) {
    const std::vector<uint64_t> with_new_geometry = CarryOccurrences(*previous, *changes, *scene, cache);
    // The indexes read the new occurrences and item numbers, so they are carried only after
    // CarryOccurrences has filled both.
    scene->edge_index.Carry(previous->edge_index, scene->occurrences, scene->item_numbers, with_new_geometry);
    scene->face_index.Carry(previous->face_index, scene->occurrences, scene->item_numbers, with_new_geometry);
  } else {
    auto gathered = GatherOccurrences(model, *root, any_active_section_plane, *scene, cache);
    if (!gathered) return std::unexpected(std::move(gathered.error()));
    scene->edge_index.Build(scene->occurrences, scene->item_numbers, false);
    scene->face_index.Build(scene->occurrences, scene->item_numbers, true);
  }

  // A failure here is not reported; the scene then simply has no cut segments.
  if (auto cuts = model::ComputeSectionCuts(model, false)) {
    for (const model::SectionCut& cut : *cuts) {
      scene->section_cut_segments.insert(scene->section_cut_segments.end(), cut.segments.begin(), cut.segments.end());
    }
  }
  return scene;
}

}  // namespace viewport::detail
