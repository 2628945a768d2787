// The preview of a snapshot: its edges and annotations as line segments under a placement, drawing an instance's
// definition as the destination model holds it when a paste there would use that definition.
#include <limits>
#include <memory>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "edits/detail/EntitySnapshotData.h"

namespace model {
namespace {

using PreviewPoint = cgmath::Point3<double>;
using PreviewTransform = cgmath::Affine3<double>;

// The segments of a guide, text, dimension or section plane; false for any other payload.
bool AppendAnnotationSegments(const detail::EntityRecord& record, const PreviewTransform& transform,
                              std::vector<PreviewPoint>& points) {
  const detail::EntityPayload& payload = record.payload;
  switch (record.type) {
    case EntityType::kGuide: {
      const PreviewPoint position = transform(payload.Get<detail::GuideRecord>().position);
      points.insert(points.end(), {position, position});
      return true;
    }
    case EntityType::kSectionPlane: {
      const PreviewPoint point = transform(payload.Get<detail::SectionPlaneRecord>().point);
      points.insert(points.end(), {point, point});
      return true;
    }
    case EntityType::kText: {
      const auto& text = payload.Get<detail::TextRecord>();
      // A screen text stays where the view puts it, whatever the placement.
      if (!text.screen_position)
        points.insert(points.end(), {transform(text.point), transform(text.point + text.leader)});
      return true;
    }
    case EntityType::kLinearDimension: {
      const auto& dimension = payload.Get<detail::DimensionRecord>();
      const PreviewPoint start = transform(dimension.start);
      const PreviewPoint end = transform(dimension.end);
      const PreviewPoint start_line = transform(dimension.start + dimension.offset);
      const PreviewPoint end_line = transform(dimension.end + dimension.offset);
      points.insert(points.end(), {start, start_line, end, end_line, start_line, end_line});
      return true;
    }
    default:
      return false;
  }
}

class SnapshotPreviewWalk {
 public:
  SnapshotPreviewWalk(const EntitySnapshot::Data& data, const detail::ModelState* destination, uint64_t limit,
                      std::vector<EntitySnapshot::FacingRun>* runs)
      : data_(data), destination_(destination), limit_(limit), runs_(runs) {}

  void WalkCaptured(const std::vector<EntityId>& members, const PreviewTransform& transform, bool facing) {
    for (const EntityId id : members) {
      if (Full()) return;
      const detail::EntityRecord& record = Captured(id);
      if (record.type == EntityType::kEdge) {
        const auto& edge = record.payload.Get<detail::EdgeRecord>();
        AppendSegment(transform, CapturedPosition(edge.start), CapturedPosition(edge.end));
      } else if (!AppendAnnotationSegments(record, transform, points_)) {
        WalkContainer(record, transform, facing);
      }
    }
  }

  std::vector<PreviewPoint> TakePoints() { return std::move(points_); }

 private:
  bool Full() const { return points_.size() >= limit_; }

  const detail::EntityRecord& Captured(EntityId id) const {
    constexpr uint32_t kMissing = EntitySnapshot::Data::kMissing;
    const uint32_t slot = data_.SlotOf(id);
    QUARVEL_CHECK(slot != kMissing, detail::kEntitySnapshotSource, "entity {} was not captured", id.GetValue());
    return data_.records[slot];
  }

  const detail::Point3& CapturedPosition(EntityId vertex) const {
    return Captured(vertex).payload.Get<detail::VertexRecord>().position;
  }

  const detail::Point3& LivePosition(EntityId vertex) const {
    return destination_->entities[vertex].payload.Get<detail::VertexRecord>().position;
  }

  bool IsLive(EntityId id) const { return destination_->entities.FindLive(id) != nullptr; }

  void AppendSegment(const PreviewTransform& transform, const detail::Point3& start, const detail::Point3& end) {
    points_.insert(points_.end(), {transform(start), transform(end)});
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

  void WalkContainer(const detail::EntityRecord& record, const PreviewTransform& transform, bool facing) {
    if (record.type != EntityType::kGroup && record.type != EntityType::kComponentInstance) return;
    const auto& container = record.payload.Get<detail::ContainerRecord>();
    const PreviewTransform placed = transform.Compose(container.transformation);
    const bool instance = record.type == EntityType::kComponentInstance;
    const detail::EntityRecord* live = instance ? LiveDefinitionOf(container.definition) : nullptr;
    const auto& definition =
        (live != nullptr ? *live : Captured(container.definition)).payload.Get<detail::ComponentDefinitionRecord>();
    const auto walk_contents = [&](bool contents_facing) {
      if (live != nullptr) {
        WalkLive(definition.context, placed, contents_facing);
      } else {
        WalkCaptured(data_.contexts.at(definition.context), placed, contents_facing);
      }
    };
    WalkPossibleRun(instance && facing && definition.facing_camera, placed, facing, walk_contents);
  }

  void WalkLive(uint64_t context, const PreviewTransform& transform, bool facing) {
    const detail::ContextContents& contents = destination_->contexts[context];
    for (const detail::MemberIds* list : {&contents.guides, &contents.annotations}) {
      for (const EntityId id : *list) {
        if (const detail::EntityRecord* record = destination_->entities.FindLive(id)) {
          AppendAnnotationSegments(*record, transform, points_);
        }
      }
    }
    for (const EntityId id : contents.elements) {
      if (Full()) return;
      const detail::EntityRecord* record = destination_->entities.FindLive(id);
      if (record == nullptr) continue;
      if (record->type == EntityType::kEdge) {
        const auto& edge = record->payload.Get<detail::EdgeRecord>();
        AppendSegment(transform, LivePosition(edge.start), LivePosition(edge.end));
      } else if (detail::IsContainerType(record->type)) {
        const auto& container = record->payload.Get<detail::ContainerRecord>();
        const PreviewTransform placed = transform.Compose(container.transformation);
        const auto& definition =
            destination_->entities[container.definition].payload.Get<detail::ComponentDefinitionRecord>();
        const bool instance = record->type == EntityType::kComponentInstance;
        WalkPossibleRun(instance && facing && definition.facing_camera, placed, facing,
                        [&](bool contents_facing) { WalkLive(definition.context, placed, contents_facing); });
      }
    }
  }

  // Walks a container's contents; the contents of an instance facing the camera become one run, inside which
  // nothing faces the camera again.
  template <typename WalkContents>
  void WalkPossibleRun(bool makes_run, const PreviewTransform& placed, bool facing, const WalkContents& walk_contents) {
    if (!makes_run || runs_ == nullptr) {
      walk_contents(facing);
      return;
    }
    const uint64_t begin = points_.size();
    walk_contents(false);
    runs_->push_back({begin, points_.size(), placed});
  }

  const EntitySnapshot::Data& data_;
  const detail::ModelState* destination_;
  uint64_t limit_;
  std::vector<EntitySnapshot::FacingRun>* runs_;
  std::vector<PreviewPoint> points_;
};

}  // namespace

std::vector<cgmath::Point3<double>> EntitySnapshot::GetPreview(const Entities& destination,
                                                               const cgmath::Affine3<double>& transformation,
                                                               uint64_t limit, std::vector<FacingRun>* runs) const {
  // Without the destination model the captured definitions still give the whole picture.
  const std::shared_ptr<const detail::ModelState> state = destination.GetState().lock();
  SnapshotPreviewWalk walk(*data_, state.get(), limit, runs);
  if (const auto members = data_->contexts.find(data_->source_context); members != data_->contexts.end()) {
    walk.WalkCaptured(members->second, transformation, true);
  }
  return walk.TakePoints();
}

std::vector<cgmath::Point3<double>> EntitySnapshot::GetPreviewPoints(const Entities& destination,
                                                                     const cgmath::Affine3<double>& transformation,
                                                                     std::vector<FacingRun>* runs) const {
  return GetPreview(destination, transformation, std::numeric_limits<uint64_t>::max(), runs);
}

bool EntitySnapshot::HasPreviewGeometry(const Entities& destination) const {
  return !GetPreview(destination, cgmath::Affine3<double>(), 1, nullptr).empty();
}

}  // namespace model
