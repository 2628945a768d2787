// Bulk contents of a new context: many placeholder records entered in its lists in one pass.
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/detail/ChangeClassification.h"
#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PluginData.h"
#include "core/detail/RunWhole.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// These checks log fixed lines of their own, so a failure reads the same whatever is edited around them.

// Kinds 0 to 6 (vertex to face) are the geometry a context's contents may hold.
constexpr uint32_t kGeometryKindCount = 7;

bool IsGeometryKind(EntityType kind) {
  return static_cast<uint32_t>(kind) < kGeometryKindCount;
}

// What placing the records saw of them: the first index of each kind, and whether any came with plugin data.
struct PlacedKinds {
  std::array<uint64_t, kGeometryKindCount> first;
  bool plugin_data = false;
};

// The batches of a copied source: [Start(b), Start(b + 1)), cut where the position plus the phase is a multiple of
// the chunk size.
class SourceBatches {
 public:
  SourceBatches(uint64_t n, uint64_t phase)
      : n_(n), head_((RecordStore::kChunkSize - (phase & RecordStore::kChunkMask)) & RecordStore::kChunkMask) {}
  uint64_t Count() const {
    if (head_ >= n_) return n_ == 0 ? 0 : 1;
    return (head_ > 0 ? 1 : 0) + (n_ - head_ + RecordStore::kChunkMask) / RecordStore::kChunkSize;
  }
  uint64_t Start(uint64_t batch) const {
    if (batch == 0) return 0;
    const uint64_t start = head_ > 0 ? head_ + (batch - 1) * RecordStore::kChunkSize : batch * RecordStore::kChunkSize;
    return std::min(start, n_);
  }

 private:
  uint64_t n_;
  uint64_t head_;
};

// Without a copied source every chunk exists before the workers start: they only write their own slots, and the
// first writes to fresh memory spread over the threads. Each record is filled while its memory is at hand, in the
// same pass.
PlacedKinds PlaceRecords(RecordStore& records, uint64_t first, std::span<const EntityType> kinds,
                         const std::function<void(uint64_t, EntityPayload&)>& fill, const CopiedSource& source) {
  const uint64_t n = kinds.size();
  PlacedKinds placed;
  placed.first.fill(n);
  std::mutex placed_mutex;
  const auto place = [&](size_t begin, size_t end) {
    std::array<uint64_t, kGeometryKindCount> seen;
    seen.fill(n);
    bool with_data = false;
    for (size_t i = begin; i < end; ++i) {
      const EntityId id(first + i);
      records.Place(id, {kinds[i], false, EmptyPayload{}});
      EntityRecord& record = records.Placed(id);
      if (fill) fill(i, record.payload);
      const auto kind = static_cast<size_t>(kinds[i]);
      if (kind < kGeometryKindCount && seen[kind] == n) seen[kind] = i;
      with_data = with_data || PluginDataOf(record) != nullptr;
    }
    if (source.written) source.written(begin, end);
    const std::scoped_lock lock(placed_mutex);
    for (size_t kind = 0; kind < kGeometryKindCount; ++kind)
      placed.first[kind] = std::min(placed.first[kind], seen[kind]);
    placed.plugin_data = placed.plugin_data || with_data;
  };
  if (!source.written) {
    records.MakeRoom(first + n);
    parallel::ParallelFor(n, place);
  } else {
    const SourceBatches batches(n, source.phase);
    for (uint64_t wave = 0; wave < batches.Count(); wave += CopiedSource::kWaveChunks) {
      const uint64_t wave_end = std::min(batches.Count(), wave + CopiedSource::kWaveChunks);
      records.MakeRoom(first + batches.Start(wave_end));
      parallel::ParallelFor(wave_end - wave, 1, [&](size_t begin, size_t end) {
        for (size_t batch = wave + begin; batch < wave + end; ++batch) {
          place(batches.Start(batch), batches.Start(batch + 1));
        }
      });
    }
  }
  records.RaiseCount(first + n);
  return placed;
}

// The run the finish may take whole, unless some record carries plugin data, which the finish tallies one by one.
std::optional<FreshRun> FreshRunOf(const PlacedKinds& placed, uint64_t first, uint64_t n) {
  if (placed.plugin_data) return std::nullopt;
  FreshRun run{first, first + n, {}, false};
  for (const uint64_t index : placed.first) {
    if (index < n) run.representatives.push_back(first + index);
  }
  std::ranges::sort(run.representatives);
  return run;
}

// The kinds cut into blocks of kBlock, and per block how many of the records before it each list takes:
// `starts_[b][list]` is the position in `list` of the first of block b's records that it takes, and
// `starts_[blocks][list]` the list's whole count. The lists start empty and the ids ascend, so a record's position
// in a list is its block's start plus the records of that list before it in the block: any thread can fill every
// list's share of any block from that block's starts alone.
class ListBlocks {
 public:
  // A thread takes whole blocks; blocks of a few hundred kinds spread the lists' writing evenly over the threads.
  static constexpr uint64_t kBlock = 512;

  // Counts the blocks in parallel; a kind that is not geometry is a broken invariant of the caller.
  explicit ListBlocks(std::span<const EntityType> kinds) : blocks_((kinds.size() + kBlock - 1) / kBlock) {
    starts_.assign(blocks_ + 1, ListCounts{});
    const uint64_t n = kinds.size();
    std::atomic<bool> foreign_kind = false;
    parallel::ParallelFor(blocks_, 1, [&](size_t begin, size_t end) {
      for (size_t b = begin; b < end; ++b) {
        ListCounts& counts = starts_[b + 1];
        for (uint64_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) {
          if (!IsGeometryKind(kinds[i])) {
            foreign_kind.store(true, std::memory_order_relaxed);
            continue;
          }
          ++counts[static_cast<size_t>(MemberListOfType(kinds[i]))];
          if (IsElementType(kinds[i])) ++counts[static_cast<size_t>(ListNumber::kElements)];
        }
      }
    });
    if (foreign_kind.load()) {
      const auto foreign = std::ranges::find_if(kinds, [](EntityType kind) { return !IsGeometryKind(kind); });
      QUARVEL_CHECK_AT(false, kMutationWriterSource, 249, "a context's contents cannot hold entity kind {}",
                       static_cast<int32_t>(*foreign));
    }
    // Each block's own counts become the counts of every block before it.
    for (uint64_t b = 0; b < blocks_; ++b) {
      for (size_t list = 0; list < kContextLists.size(); ++list) starts_[b + 1][list] += starts_[b][list];
    }
  }

  uint64_t Count(ListNumber list) const { return starts_[blocks_][static_cast<size_t>(list)]; }

  // Writes the ids of blocks [begin, end) to every list they join, each at its position from the block's start;
  // `first` is the id of kinds[0] and `slots` the lists' appended slots by list number.
  void WriteIds(std::span<const EntityType> kinds, uint64_t first, uint64_t begin, uint64_t end,
                std::span<const MemberIds::AppendedSlots> slots) const {
    constexpr auto kElements = static_cast<size_t>(ListNumber::kElements);
    for (uint64_t b = begin; b < end; ++b) {
      ListCounts position = starts_[b];
      for (uint64_t i = b * kBlock; i < std::min<uint64_t>(kinds.size(), (b + 1) * kBlock); ++i) {
        const EntityId id(first + i);
        const auto list = static_cast<size_t>(MemberListOfType(kinds[i]));
        slots[list][position[list]++] = id;
        if (IsElementType(kinds[i])) slots[kElements][position[kElements]++] = id;
      }
    }
  }

  uint64_t BlockCount() const { return blocks_; }

 private:
  using ListCounts = std::array<uint64_t, kContextLists.size()>;

  uint64_t blocks_;
  std::vector<ListCounts> starts_;
};

// Every list filled in one pass over the kinds, a thread writing each of its blocks' ids into the lists they join.
void FillLists(ModelState& state, uint64_t context, const ListBlocks& blocks, std::span<const EntityType> kinds,
               uint64_t first) {
  std::vector<MemberIds::AppendedSlots> slots;
  slots.reserve(kContextLists.size());
  for (size_t number = 0; number < kContextLists.size(); ++number) {
    const auto list = static_cast<ListNumber>(number);
    slots.push_back(state.MemberList(context, list).AppendUnwritten(blocks.Count(list)));
  }
  parallel::ParallelFor(blocks.BlockCount(), 1,
                        [&](size_t begin, size_t end) { blocks.WriteIds(kinds, first, begin, end, slots); });
}

// One insertion per list a record joins, in id order, as SetMember would have logged them one by one.
void LogMemberships(CreatedMembershipLog& log, uint64_t context, const ListBlocks& blocks,
                    std::span<const EntityType> kinds, uint64_t first) {
  log.reserve(log.size() + kinds.size() + blocks.Count(ListNumber::kElements));
  CreatedMembershipLog::InsertionsByKind insertions;
  for (uint32_t number = 0; number < kGeometryKindCount; ++number) {
    const auto kind = static_cast<EntityType>(number);
    CreatedMembershipLog::KindInsertions& item = insertions[number];
    item.list = MemberListOfType(kind);
    item.categories = MembershipCategories(item.list, kind);
    if (IsElementType(kind)) {
      item.also = ListNumber::kElements;
      item.also_categories = MembershipCategories(ListNumber::kElements, kind);
    }
  }
  log.AppendInsertionRun(context, first, kinds, insertions);
}

}  // namespace

// Steps: check that the context is this scope's and empty; place the records; count each list's share per block of
// kinds; fill the lists from those counts; log the memberships; set the owners. What comes out is what Create and
// SetMember one record at a time would leave: each list holds the new ids its kinds take, ascending, and the log
// holds their insertions in id order.
EntityId MutationWriter::AddContents(uint64_t context, std::span<const EntityType> kinds,
                                     const std::function<void(uint64_t, EntityPayload&)>& fill,
                                     const CopiedSource& source) {
  const uint64_t first = state_.entities.Count();
  if (kinds.empty()) return EntityId(first);
  Journal& journal = Top();
  QUARVEL_CHECK_AT(std::ranges::find(journal.created_contexts, context) != journal.created_contexts.end(),
                   kMutationWriterSource, 221, "context {} was not added by this writer", context);
  const ContextContents& contents = state_.contexts[context];
  QUARVEL_CHECK_AT(
      std::ranges::all_of(kContextLists, [&](const auto& list) { return (contents.*list.member).empty(); }),
      kMutationWriterSource, 225, "context {} already has contents", context);

  const uint64_t n = kinds.size();
  const RunWhole whole;
  const PlacedKinds placed = PlaceRecords(state_.entities, first, kinds, fill, source);
  journal.NoteCreated(first);
  if (n > 1) journal.NoteCreated(first + n - 1);
  const ListBlocks blocks(kinds);
  FillLists(state_, context, blocks, kinds, first);
  LogMemberships(journal.created_memberships, context, blocks, kinds, first);
  state_.owner_contexts.resize(first, kNoContext);
  state_.owner_contexts.resize(first + n, context);
  state_.InvalidateContext(context);
  if (std::optional<FreshRun> run = FreshRunOf(placed, first, n)) journal.fresh_runs.Add(std::move(*run));
  return EntityId(first);
}

}  // namespace model::detail
