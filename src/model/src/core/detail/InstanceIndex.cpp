// The model-wide instance index: the containers placing each definition, kept up to date from the noted containers.
#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/IdRangesInParallel.h"
#include "core/detail/IndexUpkeep.h"
#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

// The definition a live component instance or group places; nothing for every other record.
std::optional<EntityId> PlacedDefinition(const EntityRecord* record) {
  if (record == nullptr || !IsContainerType(record->type)) return std::nullopt;
  const auto* container = record->payload.GetIf<ContainerRecord>();
  if (container == nullptr) return std::nullopt;
  return container->definition;
}

// Up to this many changes a bucket takes them one by one; beyond, it is written once, merged in id order, so that
// a batch of notes costs what the buckets it touches hold rather than notes times bucket size.
constexpr size_t kOneByOneBucketChanges = 8;

// The ids of `bucket` without `left` and with `joined`, all three ascending.
void RewriteBucket(IdSequence& bucket, IdPool& pool, std::span<const EntityId> left, std::span<const EntityId> joined) {
  if (left.size() + joined.size() <= kOneByOneBucketChanges) {
    for (const EntityId id : left) bucket.EraseSorted(pool, id);
    for (const EntityId id : joined) bucket.InsertSorted(pool, id);
    return;
  }
  const std::span<const EntityId> held = bucket.View(pool);
  std::vector<EntityId> kept;
  kept.reserve(held.size());
  std::ranges::set_difference(held, left, std::back_inserter(kept));
  std::vector<EntityId> merged;
  merged.reserve(kept.size() + joined.size());
  std::ranges::merge(kept, joined, std::back_inserter(merged));
  bucket.Release(pool);
  bucket.Append(pool, merged);
}

// Applies the containers noted since the build: a note whose container still places what it was indexed under
// (a move, a paint) changes nothing; the others leave and join their definitions' buckets, each bucket once.
void ApplyInstanceNotes(const RecordStore& records, QueryIndices& indices) {
  std::vector<EntityId>& noted = indices.instances_pending;
  SortUnique(noted);
  // (definition, container) pairs, ascending by container as the notes are.
  std::vector<std::pair<EntityId, EntityId>> left;
  std::vector<std::pair<EntityId, EntityId>> joined;
  for (const EntityId id : noted) {
    const EntityId* indexed = indices.definition_of_instance.Find(id);
    const std::optional<EntityId> placed = PlacedDefinition(records.FindLive(id));
    if (indexed != nullptr && placed == *indexed) continue;
    if (indexed != nullptr) left.emplace_back(*indexed, id);
    if (placed) {
      joined.emplace_back(*placed, id);
      indices.definition_of_instance[id] = *placed;
    } else {
      indices.definition_of_instance.Erase(id);
    }
  }
  noted.clear();
  const auto by_definition = [](const std::pair<EntityId, EntityId>& change) { return change.first; };
  std::ranges::stable_sort(left, {}, by_definition);
  std::ranges::stable_sort(joined, {}, by_definition);
  std::vector<EntityId> leaving;
  std::vector<EntityId> joining;
  for (auto l = left.begin(), j = joined.begin(); l != left.end() || j != joined.end();) {
    const EntityId definition = l == left.end()     ? j->first
                                : j == joined.end() ? l->first
                                                    : std::min(l->first, j->first);
    leaving.clear();
    joining.clear();
    for (; l != left.end() && l->first == definition; ++l) leaving.push_back(l->second);
    for (; j != joined.end() && j->first == definition; ++j) joining.push_back(j->second);
    IdSequence& bucket = indices.instances_by_definition[definition];
    RewriteBucket(bucket, indices.instance_pool, leaving, joining);
    if (bucket.Empty()) indices.instances_by_definition.Erase(definition);
  }
}

}  // namespace

void ModelState::NoteInstanceChange(EntityId container) {
  QueryIndices& indices = query_indices;
  if (!indices.instances_valid) return;
  indices.instances_pending.push_back(container);
  // Past a share of the records, one whole build is cheaper than applying the notes.
  if (indices.instances_pending.size() > std::max<uint64_t>(4096, entities.Count() / 8)) InvalidateInstanceIndex();
}

void ModelState::InvalidateInstanceIndex() {
  query_indices.instances_valid = false;
  query_indices.instances_pending.clear();
  query_indices.instances_pending.shrink_to_fit();
}

std::span<const EntityId> ModelState::InstancesOf(EntityId definition) {
  QueryIndices& indices = query_indices;
  if (indices.instances_valid) {
    if (!indices.instances_pending.empty()) ApplyInstanceNotes(entities, indices);
  } else {
    indices.instances_by_definition.Clear();
    indices.definition_of_instance.Clear();
    indices.instance_pool.Clear();
    // Containers are few among millions of records: the ranges are searched on several threads and their finds
    // entered in id order, as one pass would.
    std::vector<std::vector<std::pair<EntityId, EntityId>>> found(IdRangeCount(0, entities.Count()));
    const RecordStore& records = entities;
    ForEachIdRangeInParallel(0, entities.Count(), [&](size_t range, uint64_t from, uint64_t to) {
      for (uint64_t value = from; value < to; ++value) {
        // Most records are no containers and leave at their type.
        const EntityRecord* record = records.FindLive(EntityId{value});
        if (record == nullptr || !IsContainerType(record->type)) continue;
        if (const std::optional<EntityId> placed = PlacedDefinition(record)) {
          found[range].emplace_back(*placed, EntityId{value});
        }
      }
    });
    for (const auto& range : found) {
      for (const auto& [placed, container] : range) {
        indices.instances_by_definition[placed].PushBack(indices.instance_pool, container);
        indices.definition_of_instance[container] = placed;
      }
    }
    indices.instances_valid = true;
  }
  return ViewOf(indices.instances_by_definition, indices.instance_pool, definition);
}

}  // namespace model::detail
