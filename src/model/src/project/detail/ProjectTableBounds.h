// Upper bounds of the bytes the tables of a project file take, from the records they are written from, so that the
// encoder sizes its buffer, and the windows its worker threads write runs of tables into, before writing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::project {

// Tables of one kind written by one worker's builder at a time, in a list long enough to be split.
inline constexpr size_t kRunTables = 16384;

inline size_t RunCount(size_t items) {
  return (items + kRunTables - 1) / kRunTables;
}

// Calls each(run) once for every run of kRunTables items of `items`, the runs spread over worker threads.
template <typename Each>
void ForEachRun(size_t items, const Each& each) {
  parallel::ParallelFor(items, [&](size_t begin, size_t end) {
    for (size_t run = (begin + kRunTables - 1) / kRunTables; run * kRunTables < end; ++run) each(run);
  });
}

// Calls visit(id) for the members of one run, in order.
template <typename Visit>
void ForEachMemberOfRun(const model::detail::MemberIds& members, size_t run, const Visit& visit) {
  const size_t begin = run * kRunTables;
  const size_t end = std::min(members.size(), begin + kRunTables);
  auto id = members.At(begin);
  for (size_t i = begin; i < end; ++i, ++id) visit(*id);
}

// One table with the vectors and strings it owns, its vtable aside, written after an object that ended on a
// 4-byte boundary, and the shape of its vtable: which of its optional fields it stores, below 64.
struct TableBound {
  uint64_t bytes = 0;
  uint32_t shape = 0;
  bool key_values = false;  // it owns plugin data, whose entries are tables of their own
};

TableBound EdgeTableBound(const model::detail::EdgeRecord& edge);
TableBound LoopTableBound(const model::detail::LoopRecord& loop);
TableBound FaceTableBound(const model::detail::FaceRecord& face);

// What one vtable shape can add to a run: the vtables it can take (an edge's by whether its first and last vertex
// are stored, each once more after a vtable that left the next table off its 4-byte boundary), the padding that
// follows each, and the builder's note of each.
inline constexpr uint64_t kEdgeShapeRoom = 8 * (20 + 2 + 4);
inline constexpr uint64_t kLoopShapeRoom = 2 * (6 + 2 + 4);
inline constexpr uint64_t kFaceShapeRoom = 2 * (20 + 2 + 4);

// A run of tables of one kind written by one builder: the sum of their bounds and of the vtables they can add.
class RunBound {
 public:
  explicit RunBound(uint64_t shape_room) : shape_room_(shape_room) {}
  void Add(const TableBound& table) {
    bytes_ += table.bytes;
    shapes_ |= uint64_t{1} << table.shape;
    key_values_ = key_values_ || table.key_values;
  }
  // The vtables the run can add, with the builder's notes of the fields of the table being written.
  uint64_t Room() const;
  // The tables and the room, rounded up to a multiple of 8 so that runs placed one after another keep every
  // number aligned.
  uint64_t Bytes() const { return (bytes_ + Room() + 7) / 8 * 8; }

 private:
  uint64_t shape_room_;
  uint64_t bytes_ = 0;
  uint64_t shapes_ = 0;
  bool key_values_ = false;
};

// The runs of one list of edges, loops or faces: the window each needs and the tables it writes.
struct RunLayout {
  std::vector<uint64_t> windows;
  std::vector<uint32_t> counts;
};
// Layouts of the lists that are written in runs, by list.
using RunLayouts = std::unordered_map<const model::detail::MemberIds*, RunLayout>;

// The layout of the runs over the live members of `type` in `members`.
template <typename Record>
RunLayout LayOutRuns(const model::detail::ModelState& state, const model::detail::MemberIds& members,
                     model::EntityType type, uint64_t shape_room, TableBound (*bound)(const Record&)) {
  RunLayout layout{std::vector<uint64_t>(RunCount(members.size())), std::vector<uint32_t>(RunCount(members.size()))};
  ForEachRun(members.size(), [&](size_t run) {
    RunBound run_bound(shape_room);
    uint32_t count = 0;
    ForEachMemberOfRun(members, run, [&](model::EntityId id) {
      const model::detail::EntityRecord* record = state.entities.FindLive(id);
      if (record == nullptr || record->type != type) return;
      run_bound.Add(bound(record->payload.template Get<Record>()));
      ++count;
    });
    layout.windows[run] = run_bound.Bytes();
    layout.counts[run] = count;
  });
  return layout;
}

// A buffer size that holds the whole file, so that the builder does not grow; the layouts of the lists that are
// long enough to be written in runs go to `layouts`.
uint64_t EstimatedProjectBytes(const model::detail::ModelState& state, RunLayouts& layouts);

}  // namespace model::project
