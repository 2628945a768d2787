// The preview of a snapshot: its edges and annotations as line segments under a placement, drawing an instance's
// definition as the destination model holds it when a paste there would use that definition.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ConvexHull.h"
#include "core/detail/ModelState.h"
#include "edits/detail/EntitySnapshotData.h"
#include "foundation/parallel/WorkerPool.h"

namespace model {
namespace {

using PreviewPoint = cgmath::Point3<double>;
using PreviewTransform = cgmath::Affine3<double>;

// The segments of a guide, text, dimension or section plane; false for any other payload.
template <typename Sink>
bool AppendAnnotationSegments(const detail::EntityRecord& record, const PreviewTransform& transform, Sink& sink) {
  const detail::EntityPayload& payload = record.payload;
  switch (record.type) {
    case EntityType::kGuide: {
      const PreviewPoint position = transform(payload.Get<detail::GuideRecord>().position);
      sink.Add(position, position);
      return true;
    }
    case EntityType::kSectionPlane: {
      const PreviewPoint point = transform(payload.Get<detail::SectionPlaneRecord>().point);
      sink.Add(point, point);
      return true;
    }
    case EntityType::kText: {
      const auto& text = payload.Get<detail::TextRecord>();
      // A screen text stays where the view puts it, whatever the placement.
      if (!text.screen_position) sink.Add(transform(text.point), transform(text.point + text.leader));
      return true;
    }
    case EntityType::kLinearDimension: {
      const auto& dimension = payload.Get<detail::DimensionRecord>();
      const PreviewPoint start = transform(dimension.start);
      const PreviewPoint end = transform(dimension.end);
      const PreviewPoint start_line = transform(dimension.start + dimension.offset);
      const PreviewPoint end_line = transform(dimension.end + dimension.offset);
      sink.Add(start, start_line);
      sink.Add(end, end_line);
      sink.Add(start_line, end_line);
      return true;
    }
    default:
      return false;
  }
}

const detail::EntityRecord& CapturedRecord(const EntitySnapshot::Data& data, EntityId id) {
  const uint32_t slot = data.SlotOf(id);
  QUARVEL_CHECK(slot != EntitySnapshot::Data::kMissing, detail::kEntitySnapshotSource, "entity {} was not captured",
                id.GetValue());
  return data.records[slot];
}

// The box of both: corner by corner, so that an empty box adds nothing.
void Unite(cgmath::BBox3<double>& box, const cgmath::BBox3<double>& other) {
  box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
  box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
}

// Keeps the points, and the runs as ranges of them, until `limit` points are reached.
class PointSink {
 public:
  // The points keep their order, so the walk never splits, and each one counts.
  static constexpr bool kSplits = false;
  static constexpr bool kHullSuffices = false;

  PointSink(uint64_t limit, std::vector<EntitySnapshot::FacingRun>* runs) : limit_(limit), runs_(runs) {}

  bool Full() const { return points_.size() >= limit_; }
  bool WantsRuns() const { return runs_ != nullptr; }
  void Add(const PreviewPoint& start, const PreviewPoint& end) { points_.insert(points_.end(), {start, end}); }
  void BeginRun(const PreviewTransform&) { run_begin_ = points_.size(); }
  void EndRun(const PreviewTransform& placed) { runs_->push_back({run_begin_, points_.size(), placed}); }
  std::vector<PreviewPoint> TakePoints() { return std::move(points_); }

 private:
  uint64_t limit_;
  std::vector<EntitySnapshot::FacingRun>* runs_;
  std::vector<PreviewPoint> points_;
  uint64_t run_begin_ = 0;
};

// Grows the boxes the points would give, holding none of them. Runs do not nest: inside one nothing faces the
// camera again. Boxes grow the same in any order, so a long member list is walked in parts side by side, each
// into a part of the sink that starts where the sink stands, and joined in order.
class BoxSink {
 public:
  static constexpr bool kSplits = true;
  // The box of an affine image of points is the box of the same image of their hull's corners.
  static constexpr bool kHullSuffices = true;

  explicit BoxSink(const EntitySnapshot::RunTurn& turn) : turn_(turn) {}

  BoxSink Part() const {
    BoxSink part(turn_);
    part.in_run_ = in_run_;
    part.run_turn_ = run_turn_;
    part.run_.transform = run_.transform;
    return part;
  }
  void Join(const BoxSink& part) {
    Unite(rest_, part.rest_);
    has_rest_ = has_rest_ || part.has_rest_;
    Unite(run_.box, part.run_.box);
    run_has_points_ = run_has_points_ || part.run_has_points_;
    Unite(boxes_.turned_all, part.boxes_.turned_all);
    boxes_.runs.insert(boxes_.runs.end(), part.boxes_.runs.begin(), part.boxes_.runs.end());
  }

  bool Full() const { return false; }
  bool WantsRuns() const { return static_cast<bool>(turn_); }
  void Add(const PreviewPoint& start, const PreviewPoint& end) {
    Grow(start);
    Grow(end);
  }
  void AddPoint(const PreviewPoint& point) { Grow(point); }
  void BeginRun(const PreviewTransform& placed) {
    run_ = EntitySnapshot::PreviewBoxes::Run{cgmath::BBox3<double>::Empty(), placed};
    run_turn_ = turn_(placed);
    in_run_ = true;
    run_has_points_ = false;
  }
  void EndRun(const PreviewTransform&) {
    in_run_ = false;
    if (run_has_points_) boxes_.runs.push_back(run_);
  }
  EntitySnapshot::PreviewBoxes TakeBoxes() {
    if (has_rest_) boxes_.rest = rest_;
    return std::move(boxes_);
  }

 private:
  void Grow(const PreviewPoint& point) {
    if (in_run_) {
      run_.box.Grow(point);
      boxes_.turned_all.Grow(run_turn_.TransformPoint(point));
      run_has_points_ = true;
    } else {
      rest_.Grow(point);
      boxes_.turned_all.Grow(point);
      has_rest_ = true;
    }
  }

  const EntitySnapshot::RunTurn& turn_;
  EntitySnapshot::PreviewBoxes boxes_;
  cgmath::BBox3<double> rest_;
  bool has_rest_ = false;
  EntitySnapshot::PreviewBoxes::Run run_;
  PreviewTransform run_turn_;
  bool in_run_ = false;
  bool run_has_points_ = false;
};

// What a hull-sufficing walk needs of a definition context it enters more than once: the corners of the hull of
// its edges' and annotations' points, and its groups and instances in order, each still placed one by one so that
// every placement composes its transforms as the point walk does.
struct ContextDigest {
  std::vector<PreviewPoint> corners;
  std::vector<EntityId> containers;
};
// By context: the snapshot's captured ones, and the destination's that instances show instead.
struct ContextDigests {
  std::map<uint64_t, ContextDigest> captured;
  std::map<uint64_t, ContextDigest> live;
};

// The corners of the hull of the edges' ends and the annotation points.
std::vector<PreviewPoint> HullCorners(std::vector<EntityId> ends, std::vector<PreviewPoint> points,
                                      const auto& position_of) {
  std::ranges::sort(ends);
  const auto repeated = std::ranges::unique(ends);
  ends.erase(repeated.begin(), repeated.end());
  for (const EntityId end : ends) points.push_back(position_of(end));
  if (points.empty()) return {};
  return detail::ConvexHullPoints(points);
}

// Collects the points of segments as they come.
struct PointCollector {
  std::vector<PreviewPoint>& points;
  void Add(const PreviewPoint& start, const PreviewPoint& end) { points.insert(points.end(), {start, end}); }
};

template <typename Sink>
class SnapshotPreviewWalk {
 public:
  SnapshotPreviewWalk(const EntitySnapshot::Data& data, const detail::ModelState* destination, Sink& sink,
                      const ContextDigests* digests = nullptr)
      : data_(data), destination_(destination), sink_(sink), digests_(digests) {}

  // The digests of the definition contexts that a walk from `members` enters more than once.
  ContextDigests DigestRepeatedContexts(std::span<const EntityId> members) const {
    Entries entries;
    CountEntries(members, entries);
    ContextDigests digests;
    for (const auto& [context, count] : entries.captured) {
      if (count > 1) digests.captured.emplace(context, Digest(context));
    }
    for (const auto& [context, count] : entries.live) {
      if (count > 1) digests.live.emplace(context, LiveDigest(context));
    }
    return digests;
  }

  void WalkCaptured(std::span<const EntityId> members, const PreviewTransform& transform, bool facing) {
    if constexpr (Sink::kSplits) {
      if (members.size() >= 2 * kMembersPerPart) {
        WalkInParts(members, transform, facing);
        return;
      }
    }
    for (const EntityId id : members) {
      if (sink_.Full()) return;
      const detail::EntityRecord& record = Captured(id);
      if (record.type == EntityType::kEdge) {
        const auto& edge = record.payload.Get<detail::EdgeRecord>();
        AppendSegment(transform, CapturedPosition(edge.start), CapturedPosition(edge.end));
      } else if (!AppendAnnotationSegments(record, transform, sink_)) {
        WalkContainer(record, transform, facing);
      }
    }
  }

 private:
  // Members per part of a walk side by side: enough that a part's start costs little beside its walk.
  static constexpr size_t kMembersPerPart = size_t{1} << 16;

  void WalkInParts(std::span<const EntityId> members, const PreviewTransform& transform, bool facing) {
    const size_t count = members.size() / kMembersPerPart;
    std::vector<Sink> parts(count, sink_.Part());
    parallel::WorkerPool::Shared().Run(count, [&](size_t part) {
      const size_t begin = members.size() * part / count;
      const size_t end = members.size() * (part + 1) / count;
      SnapshotPreviewWalk walk(data_, destination_, parts[part], digests_);
      walk.WalkCaptured(members.subspan(begin, end - begin), transform, facing);
    });
    for (const Sink& part : parts) sink_.Join(part);
  }

  const detail::EntityRecord& Captured(EntityId id) const { return CapturedRecord(data_, id); }

  const detail::Point3& CapturedPosition(EntityId vertex) const {
    return CapturedRecord(data_, vertex).payload.Get<detail::VertexRecord>().position;
  }

  const detail::Point3& LivePosition(EntityId vertex) const {
    return destination_->entities[vertex].payload.Get<detail::VertexRecord>().position;
  }

  bool IsLive(EntityId id) const { return destination_->entities.FindLive(id) != nullptr; }

  void AppendSegment(const PreviewTransform& transform, const detail::Point3& start, const detail::Point3& end) {
    sink_.Add(transform(start), transform(end));
  }

  // The definition a paste into the destination would give a captured instance: the source's own when the
  // destination is the source model, else the copy an earlier paste there made; none when it must be copied.
  const detail::EntityRecord* LiveDefinitionOf(EntityId definition) const {
    if (destination_ == nullptr) return nullptr;
    if (destination_->serial == data_.source_serial && IsLive(definition)) {
      return &destination_->entities[definition];
    }
    const auto pasted = data_.pasted_ids.find(destination_->serial);
    if (pasted == data_.pasted_ids.end()) return nullptr;
    const auto mapped = pasted->second.find(definition);
    if (mapped == pasted->second.end() || !IsLive(mapped->second)) return nullptr;
    return &destination_->entities[mapped->second];
  }

  // How often a walk enters each definition context, counted up to twice: what lies below a context entered
  // twice is entered twice too.
  struct Entries {
    std::map<uint64_t, int> captured;
    std::map<uint64_t, int> live;
  };

  // Counts one more entry; whether the context's contents are to be counted again.
  static bool CountEntry(std::map<uint64_t, int>& entries, uint64_t context) {
    int& count = entries[context];
    if (count == 2) return false;
    ++count;
    return true;
  }

  void CountEntries(std::span<const EntityId> members, Entries& entries) const {
    for (const EntityId id : members) {
      const detail::EntityRecord& record = Captured(id);
      if (!detail::IsContainerType(record.type)) continue;
      const auto& container = record.payload.Get<detail::ContainerRecord>();
      const detail::EntityRecord* live =
          record.type == EntityType::kComponentInstance ? LiveDefinitionOf(container.definition) : nullptr;
      if (live != nullptr) {
        const uint64_t context = live->payload.Get<detail::ComponentDefinitionRecord>().context;
        if (CountEntry(entries.live, context)) CountLiveEntries(context, entries);
        continue;
      }
      const uint64_t context =
          CapturedRecord(data_, container.definition).payload.Get<detail::ComponentDefinitionRecord>().context;
      if (!CountEntry(entries.captured, context)) continue;
      // Plain geometry holds no containers.
      if (const auto plan = data_.bulk_plans.find(context); plan != data_.bulk_plans.end() && plan->second) continue;
      CountEntries(data_.contexts.at(context), entries);
    }
  }

  void CountLiveEntries(uint64_t context, Entries& entries) const {
    const detail::ContextContents& contents = destination_->contexts[context];
    for (const detail::MemberIds* list : {&contents.instances, &contents.groups}) {
      for (const EntityId id : *list) {
        const detail::EntityRecord* record = destination_->entities.FindLive(id);
        if (record == nullptr) continue;
        const uint64_t inner = DefinitionOfLive(*record).context;
        if (CountEntry(entries.live, inner)) CountLiveEntries(inner, entries);
      }
    }
  }

  ContextDigest Digest(uint64_t context) const {
    ContextDigest digest;
    std::vector<PreviewPoint> points;
    PointCollector collector{points};
    std::vector<EntityId> ends;
    for (const EntityId id : data_.contexts.at(context)) {
      const detail::EntityRecord& record = Captured(id);
      if (record.type == EntityType::kEdge) {
        const auto& edge = record.payload.Get<detail::EdgeRecord>();
        ends.insert(ends.end(), {edge.start, edge.end});
      } else if (!AppendAnnotationSegments(record, PreviewTransform(), collector) &&
                 detail::IsContainerType(record.type)) {
        digest.containers.push_back(id);
      }
    }
    digest.corners =
        HullCorners(std::move(ends), std::move(points), [this](EntityId vertex) { return CapturedPosition(vertex); });
    return digest;
  }

  ContextDigest LiveDigest(uint64_t context) const {
    const detail::ContextContents& contents = destination_->contexts[context];
    ContextDigest digest;
    std::vector<PreviewPoint> points;
    PointCollector collector{points};
    for (const detail::MemberIds* list : {&contents.guides, &contents.annotations}) {
      for (const EntityId id : *list) {
        if (const detail::EntityRecord* record = destination_->entities.FindLive(id)) {
          AppendAnnotationSegments(*record, PreviewTransform(), collector);
        }
      }
    }
    std::vector<EntityId> ends;
    for (const EntityId id : contents.elements) {
      const detail::EntityRecord* record = destination_->entities.FindLive(id);
      if (record == nullptr) continue;
      if (record->type == EntityType::kEdge) {
        const auto& edge = record->payload.Get<detail::EdgeRecord>();
        ends.insert(ends.end(), {edge.start, edge.end});
      } else if (detail::IsContainerType(record->type)) {
        digest.containers.push_back(id);
      }
    }
    digest.corners =
        HullCorners(std::move(ends), std::move(points), [this](EntityId vertex) { return LivePosition(vertex); });
    return digest;
  }

  // The digest of the context when the walk has one.
  const ContextDigest* DigestOf(const std::map<uint64_t, ContextDigest> ContextDigests::*kind, uint64_t context) const {
    if constexpr (Sink::kHullSuffices) {
      if (digests_ == nullptr) return nullptr;
      const auto& digests = digests_->*kind;
      if (const auto digest = digests.find(context); digest != digests.end()) return &digest->second;
    }
    return nullptr;
  }

  void AddCorners(const ContextDigest& digest, const PreviewTransform& transform) {
    if constexpr (Sink::kHullSuffices) {
      for (const PreviewPoint& corner : digest.corners) sink_.AddPoint(transform(corner));
    }
  }

  // The contents of a captured definition context: its digest's corners and containers when it has one.
  void WalkCapturedContext(uint64_t context, const PreviewTransform& transform, bool facing) {
    if (const ContextDigest* digest = DigestOf(&ContextDigests::captured, context)) {
      AddCorners(*digest, transform);
      WalkCaptured(digest->containers, transform, facing);
      return;
    }
    WalkCaptured(data_.contexts.at(context), transform, facing);
  }

  const detail::ComponentDefinitionRecord& DefinitionOfLive(const detail::EntityRecord& container) const {
    const EntityId definition = container.payload.Get<detail::ContainerRecord>().definition;
    return destination_->entities[definition].payload.Get<detail::ComponentDefinitionRecord>();
  }

  void WalkContainer(const detail::EntityRecord& record, const PreviewTransform& transform, bool facing) {
    if (record.type != EntityType::kGroup && record.type != EntityType::kComponentInstance) return;
    const auto& container = record.payload.Get<detail::ContainerRecord>();
    const PreviewTransform placed = transform.Compose(container.transformation);
    const bool instance = record.type == EntityType::kComponentInstance;
    const detail::EntityRecord* live = instance ? LiveDefinitionOf(container.definition) : nullptr;
    const auto& definition = (live != nullptr ? *live : CapturedRecord(data_, container.definition))
                                 .payload.Get<detail::ComponentDefinitionRecord>();
    const auto walk_contents = [&](bool contents_facing) {
      if (live != nullptr) {
        WalkLive(definition.context, placed, contents_facing);
      } else {
        WalkCapturedContext(definition.context, placed, contents_facing);
      }
    };
    WalkPossibleRun(instance && facing && definition.facing_camera, placed, facing, walk_contents);
  }

  void WalkLive(uint64_t context, const PreviewTransform& transform, bool facing) {
    if (const ContextDigest* digest = DigestOf(&ContextDigests::live, context)) {
      AddCorners(*digest, transform);
      for (const EntityId id : digest->containers) WalkLiveContainer(destination_->entities[id], transform, facing);
      return;
    }
    const detail::ContextContents& contents = destination_->contexts[context];
    for (const detail::MemberIds* list : {&contents.guides, &contents.annotations}) {
      for (const EntityId id : *list) {
        if (const detail::EntityRecord* record = destination_->entities.FindLive(id)) {
          AppendAnnotationSegments(*record, transform, sink_);
        }
      }
    }
    for (const EntityId id : contents.elements) {
      if (sink_.Full()) return;
      const detail::EntityRecord* record = destination_->entities.FindLive(id);
      if (record == nullptr) continue;
      if (record->type == EntityType::kEdge) {
        const auto& edge = record->payload.Get<detail::EdgeRecord>();
        AppendSegment(transform, LivePosition(edge.start), LivePosition(edge.end));
      } else if (detail::IsContainerType(record->type)) {
        WalkLiveContainer(*record, transform, facing);
      }
    }
  }

  void WalkLiveContainer(const detail::EntityRecord& record, const PreviewTransform& transform, bool facing) {
    const PreviewTransform placed = transform.Compose(record.payload.Get<detail::ContainerRecord>().transformation);
    const detail::ComponentDefinitionRecord& definition = DefinitionOfLive(record);
    const bool instance = record.type == EntityType::kComponentInstance;
    WalkPossibleRun(instance && facing && definition.facing_camera, placed, facing,
                    [&](bool contents_facing) { WalkLive(definition.context, placed, contents_facing); });
  }

  // Walks a container's contents; the contents of an instance facing the camera become one run, inside which
  // nothing faces the camera again.
  template <typename WalkContents>
  void WalkPossibleRun(bool makes_run, const PreviewTransform& placed, bool facing, const WalkContents& walk_contents) {
    if (!makes_run || !sink_.WantsRuns()) {
      walk_contents(facing);
      return;
    }
    sink_.BeginRun(placed);
    walk_contents(false);
    sink_.EndRun(placed);
  }

  const EntitySnapshot::Data& data_;
  const detail::ModelState* destination_;
  Sink& sink_;
  const ContextDigests* digests_;
};

// Walks the snapshot's preview into `sink`. Without the destination model the captured definitions still give
// the whole picture.
template <typename Sink>
void WalkPreview(const EntitySnapshot::Data& data, const Entities& destination, const PreviewTransform& transformation,
                 Sink& sink) {
  // A spent snapshot's records hold holes: its preview is empty.
  if (data.spent) return;
  const std::shared_ptr<const detail::ModelState> state = destination.GetState().lock();
  const auto members = data.contexts.find(data.source_context);
  if (members == data.contexts.end()) return;
  // A walk that needs only hulls visits each definition's contents once, however often it is placed.
  ContextDigests digests;
  if constexpr (Sink::kHullSuffices) {
    digests = SnapshotPreviewWalk<Sink>(data, state.get(), sink).DigestRepeatedContexts(members->second);
  }
  SnapshotPreviewWalk<Sink> walk(data, state.get(), sink, &digests);
  walk.WalkCaptured(members->second, transformation, true);
}

}  // namespace

std::vector<cgmath::Point3<double>> EntitySnapshot::GetPreviewPoints(const Entities& destination,
                                                                     const cgmath::Affine3<double>& transformation,
                                                                     std::vector<FacingRun>* runs) const {
  PointSink sink(std::numeric_limits<uint64_t>::max(), runs);
  WalkPreview(*data_, destination, transformation, sink);
  return sink.TakePoints();
}

std::optional<std::vector<cgmath::Point3<double>>> EntitySnapshot::GetPreviewPointsUpTo(
    const Entities& destination, const cgmath::Affine3<double>& transformation, uint64_t limit,
    std::vector<FacingRun>* runs) const {
  PointSink sink(limit < std::numeric_limits<uint64_t>::max() ? limit + 1 : limit, runs);
  WalkPreview(*data_, destination, transformation, sink);
  if (sink.Full()) return std::nullopt;
  return sink.TakePoints();
}

EntitySnapshot::PreviewBoxes EntitySnapshot::GetPreviewBoxes(const Entities& destination,
                                                             const cgmath::Affine3<double>& transformation,
                                                             const RunTurn& turn) const {
  BoxSink sink(turn);
  WalkPreview(*data_, destination, transformation, sink);
  return sink.TakeBoxes();
}

bool EntitySnapshot::HasPreviewGeometry(const Entities& destination) const {
  PointSink sink(1, nullptr);
  WalkPreview(*data_, destination, cgmath::Affine3<double>(), sink);
  return sink.Full();
}

}  // namespace model
