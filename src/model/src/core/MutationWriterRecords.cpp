// Bulk creation in a context that may already hold members: many records of one kind placed from several threads
// and entered in the context's lists in one pass.
#include <algorithm>

#include "core/detail/ChangeClassification.h"
#include "core/detail/Check.h"
#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/RunWhole.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// Below this many records, one at a time keeps the indices' own fine-grained notes, which cost less than
// rebuilding them for a large context.
constexpr uint64_t kMinBulkRecords = 4096;

bool IsBulkKind(EntityType type) {
  return type == EntityType::kVertex || type == EntityType::kEdge || type == EntityType::kGuide;
}

}  // namespace

EntityId MutationWriter::AppendRecords(uint64_t context, EntityType type, uint64_t count,
                                       const std::function<EntityPayload(uint64_t)>& payload_of) {
  QUARVEL_CHECK(IsBulkKind(type), kMutationWriterSource, "records of kind {} cannot be appended in bulk",
                static_cast<int32_t>(type));
  RecordStore& records = state_.entities;
  const uint64_t first = records.Count();
  if (count < kMinBulkRecords) {
    for (uint64_t i = 0; i < count; ++i) AddToContext(context, Create(type, payload_of(i)));
    return EntityId(first);
  }

  const RunWhole whole;
  // Every chunk exists before the workers start: they write only their own slots, and the first writes to fresh
  // memory spread over the threads.
  records.MakeRoom(first + count);
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) records.Place(EntityId(first + i), {type, false, payload_of(i)});
  });
  records.RaiseCount(first + count);
  Journal& journal = Top();
  journal.NoteCreated(first);
  journal.NoteCreated(first + count - 1);

  // The new ids lie above every member, so appending keeps each list sorted. The derived data and the query
  // indices hear of the change once, for the whole context, before the owners change.
  ListNumber lists[2] = {MemberListOfType(type), ListNumber::kElements};
  const size_t list_count = IsElementType(type) ? 2 : 1;
  MarkContextStale(state_, context, true);
  state_.InvalidateContext(context);
  for (size_t l = 0; l < list_count; ++l) {
    state_.MemberList(context, lists[l]).AppendInParallel(count, [&](size_t begin, size_t end, EntityId* out) {
      for (size_t i = begin; i < end; ++i) out[i - begin] = EntityId(first + i);
    });
  }
  journal.created_memberships.reserve(journal.created_memberships.size() + count * list_count);
  journal.created_memberships.AppendInParallel(count, [&](uint64_t i, CreatedMembershipLog& log) {
    for (size_t l = 0; l < list_count; ++l) {
      log.push_back({IsContextList(lists[l]) ? context : 0, lists[l], first + i, true},
                    MembershipCategories(lists[l], type));
    }
  });
  state_.owner_contexts.resize(first, kNoContext);
  state_.owner_contexts.resize(first + count, context);
  return EntityId(first);
}

}  // namespace model::detail
