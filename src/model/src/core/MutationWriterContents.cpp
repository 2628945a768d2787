// Bulk contents of a new context: many placeholder records entered in its lists in one pass.
#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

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

  // The records are counted per list in blocks, so that each list is then filled from several threads, a thread
  // finding where its positions start from the counts of the blocks before.
  constexpr uint64_t kBlock = 4096;
  using ListCounts = std::array<uint64_t, kContextLists.size()>;
  const uint64_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<ListCounts> starts(blocks + 1, ListCounts{});
  std::atomic<bool> foreign_kind = false;
  parallel::ParallelFor(blocks, 1, [&](size_t begin, size_t end) {
    for (size_t b = begin; b < end; ++b) {
      ListCounts& counts = starts[b + 1];
      for (uint64_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) {
        if (static_cast<uint32_t>(kinds[i]) >= kGeometryKindCount) {
          foreign_kind.store(true, std::memory_order_relaxed);
          continue;
        }
        ++counts[static_cast<size_t>(MemberListOfType(kinds[i]))];
        if (IsElementType(kinds[i])) ++counts[static_cast<size_t>(ListNumber::kElements)];
      }
    }
  });
  if (foreign_kind.load()) {
    const auto foreign =
        std::ranges::find_if(kinds, [](EntityType kind) { return static_cast<uint32_t>(kind) >= kGeometryKindCount; });
    QUARVEL_CHECK_AT(false, kMutationWriterSource, 249, "a context's contents cannot hold entity kind {}",
                     static_cast<int32_t>(*foreign));
  }
  for (uint64_t b = 0; b < blocks; ++b) {
    for (size_t list = 0; list < kContextLists.size(); ++list) starts[b + 1][list] += starts[b][list];
  }

  // The lists start empty and the ids ascend, so appending keeps them sorted.
  for (const ContextListEntry& entry : kContextLists) {
    const auto list = static_cast<size_t>(entry.list);
    const uint64_t count = starts[blocks][list];
    if (count == 0) continue;
    const auto in_list = [&entry](EntityType kind) {
      return MemberListOfType(kind) == entry.list || (entry.list == ListNumber::kElements && IsElementType(kind));
    };
    state_.MemberList(context, entry.list).AppendInParallel(count, [&](size_t begin, size_t end, EntityId* out) {
      // The last block that starts at or before position `begin` of the list holds it.
      const auto after =
          std::upper_bound(starts.begin(), starts.end(), uint64_t{begin},
                           [list](uint64_t position, const ListCounts& counts) { return position < counts[list]; });
      const auto b = static_cast<uint64_t>(after - starts.begin()) - 1;
      uint64_t position = starts[b][list];
      for (uint64_t i = b * kBlock; position < end; ++i) {
        if (!in_list(kinds[i])) continue;
        if (position >= begin) out[position - begin] = EntityId(first + i);
        ++position;
      }
    });
  }
  journal.created_memberships.reserve(journal.created_memberships.size() + n +
                                      starts[blocks][static_cast<size_t>(ListNumber::kElements)]);
  journal.created_memberships.AppendInParallel(n, [&](uint64_t i, CreatedMembershipLog& log) {
    const uint64_t id = first + i;
    const ListNumber list = MemberListOfType(kinds[i]);
    log.push_back({context, list, id, true}, MembershipCategories(list, kinds[i]));
    if (IsElementType(kinds[i])) {
      log.push_back({context, ListNumber::kElements, id, true}, MembershipCategories(ListNumber::kElements, kinds[i]));
    }
  });
  state_.owner_contexts.resize(first, kNoContext);
  state_.owner_contexts.resize(first + n, context);
  state_.InvalidateContext(context);
  return EntityId(first);
}

}  // namespace model::detail
