// Tests of id sequences sharing one pool: many sequences growing and shrinking at random read back exactly as
// plain vectors doing the same, so blocks that move, shrink back inline and are reused never mix their ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/detail/IdPool.h"

namespace model::detail {
namespace {

std::vector<EntityId> Read(const IdSequence& sequence, const IdPool& pool) {
  const auto view = sequence.View(pool);
  return {view.begin(), view.end()};
}

TEST(IdPool, SequencesSharingAPoolReadBackAsVectors) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    IdPool pool;
    std::vector<IdSequence> sequences(8);
    std::vector<std::vector<EntityId>> expected(8);
    for (int step = 0; step < 6000 && !testing::Test::HasFailure(); ++step) {
      const size_t which = static_cast<size_t>(pick(0, 7));
      IdSequence& sequence = sequences[which];
      std::vector<EntityId>& ids = expected[which];
      // Sequences 0 to 3 stay ascending; the others take ids in any order and repeats.
      const bool sorted = which < 4;
      const EntityId id{static_cast<uint64_t>(pick(0, 40))};
      switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
          if (sorted) {
            const auto at = std::ranges::lower_bound(ids, id);
            ASSERT_EQ(sequence.InsertSorted(pool, id), at == ids.end() || *at != id);
            if (at == ids.end() || *at != id) ids.insert(at, id);
          } else {
            const uint32_t position = static_cast<uint32_t>(pick(0, static_cast<int>(ids.size())));
            sequence.Insert(pool, position, id);
            ids.insert(ids.begin() + position, id);
          }
          break;
        case 4:
        case 5:
          if (sorted) {
            ASSERT_EQ(sequence.EraseSorted(pool, id), std::erase(ids, id) == 1);
          } else {
            sequence.EraseAll(pool, id);
            std::erase(ids, id);
          }
          break;
        case 6:
          if (!ids.empty() && !sorted) {
            const uint32_t position = static_cast<uint32_t>(pick(0, static_cast<int>(ids.size()) - 1));
            sequence.Erase(pool, position);
            ids.erase(ids.begin() + position);
          }
          break;
        case 7:
          if (pick(0, 9) == 0) {
            sequence.Release(pool);
            ids.clear();
          }
          break;
        case 8:
          // A run appended at once must read as the same ids pushed one by one.
          if (!sorted) {
            std::vector<EntityId> run(static_cast<size_t>(pick(0, 12)));
            for (EntityId& next : run) next = EntityId{static_cast<uint64_t>(pick(0, 40))};
            sequence.Append(pool, run);
            ids.insert(ids.end(), run.begin(), run.end());
          }
          break;
        default:
          if (!sorted) {
            sequence.PushBack(pool, id);
            ids.push_back(id);
          }
          break;
      }
      for (size_t s = 0; s < sequences.size(); ++s) {
        ASSERT_EQ(Read(sequences[s], pool), expected[s]) << "sequence " << s << " at step " << step;
        ASSERT_EQ(sequences[s].Size(), expected[s].size());
      }
    }
  }
}

}  // namespace
}  // namespace model::detail
