// Bulk contents of a new context: many placeholder records entered in its lists in one pass.
#include <algorithm>
#include <array>

#include "core/detail/ChangeClassification.h"
#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// These checks log fixed lines of their own, so a failure reads the same whatever is edited around them.

// Kinds 0 to 6 (vertex to face) are the geometry a context's contents may hold.
constexpr uint32_t kGeometryKindCount = 7;

}  // namespace

EntityId MutationWriter::AddContents(uint64_t context, std::span<const EntityType> kinds) {
  const uint64_t first = state_.entities.Count();
  if (kinds.empty()) return EntityId(first);
  Journal& journal = Top();
  QUARVEL_CHECK_AT(std::ranges::find(journal.created_contexts, context) != journal.created_contexts.end(),
                   kMutationWriterSource, 221, "context {} was not added by this writer", context);
  const ContextContents& contents = state_.contexts[context];
  QUARVEL_CHECK_AT(
      std::ranges::all_of(kContextLists, [&](const auto& list) { return (contents.*list.member).empty(); }),
      kMutationWriterSource, 225, "context {} already has contents", context);

  // Every chunk exists before the workers start: they only write their own slots, and the first writes to fresh
  // memory spread over the threads.
  const uint64_t n = kinds.size();
  RecordStore& records = state_.entities;
  records.MakeRoom(first + n);
  parallel::ParallelFor(n, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) records.Place(EntityId(first + i), {kinds[i], false, EmptyPayload{}});
  });
  records.RaiseCount(first + n);
  journal.NoteCreated(first);
  if (n > 1) journal.NoteCreated(first + n - 1);

  std::array<uint64_t, kContextLists.size()> counts{};
  uint64_t elements = 0;
  for (const EntityType kind : kinds) {
    if (static_cast<uint32_t>(kind) >= kGeometryKindCount) {
      QUARVEL_CHECK_AT(false, kMutationWriterSource, 249, "a context's contents cannot hold entity kind {}",
                       static_cast<int32_t>(kind));
    }
    ++counts[static_cast<size_t>(MemberListOfType(kind))];
    if (IsElementType(kind)) ++elements;
  }
  counts[static_cast<size_t>(ListNumber::kElements)] = elements;
  for (const ContextListEntry& entry : kContextLists) {
    const uint64_t count = counts[static_cast<size_t>(entry.list)];
    if (count != 0) state_.MemberList(context, entry.list).Reserve(count);
  }
  journal.created_memberships.reserve(journal.created_memberships.size() + n + elements);

  // The lists start empty and the ids ascend, so appending keeps them sorted.
  for (uint64_t i = 0; i < n; ++i) {
    const EntityId id(first + i);
    const ListNumber list = MemberListOfType(kinds[i]);
    state_.MemberList(context, list).Insert(id);
    journal.created_memberships.push_back({context, list, id.GetValue(), true}, MembershipCategories(list, kinds[i]));
    if (IsElementType(kinds[i])) {
      state_.MemberList(context, ListNumber::kElements).Insert(id);
      journal.created_memberships.push_back({context, ListNumber::kElements, id.GetValue(), true},
                                            MembershipCategories(ListNumber::kElements, kinds[i]));
    }
  }
  state_.owner_contexts.resize(first, kNoContext);
  state_.owner_contexts.resize(first + n, context);
  state_.InvalidateContext(context);
  return EntityId(first);
}

}  // namespace model::detail
