// Tests of id runs: appended ids and ranges coalesce into runs and read back as every id once, ascending, and the
// union of two sets of runs holds every id of either.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/IdRuns.h"

namespace model::detail {
namespace {

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

IdRuns RunsOf(const Ranges& ranges) {
  IdRuns runs;
  for (const auto& [first, end] : ranges) runs.Append(first, end);
  return runs;
}

std::vector<EntityId> IdsOf(const Ranges& ranges) {
  std::set<uint64_t> ids;
  for (const auto& [first, end] : ranges) {
    for (uint64_t id = first; id < end; ++id) ids.insert(id);
  }
  return std::vector<EntityId>(ids.begin(), ids.end());
}

Ranges RunsRead(const IdRuns& runs) {
  Ranges read;
  IdRuns::Reader reader(runs);
  for (IdRuns::Run run; reader.Next(run);) read.emplace_back(run.first, run.end);
  return read;
}

TEST(IdRuns, AppendedRangesCoalesceIntoRuns) {
  const uint64_t kFar = uint64_t{1} << 62;
  struct Case {
    const char* name;
    Ranges appended;
    Ranges runs;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"an empty range", {{5, 5}}, {}},
      {"one id", {{7, 8}}, {{7, 8}}},
      {"touching ranges", {{0, 3}, {3, 5}, {5, 6}}, {{0, 6}}},
      {"overlapping and repeated", {{2, 6}, {4, 9}, {4, 5}, {8, 9}}, {{2, 9}}},
      {"gaps of one and more", {{1, 2}, {3, 4}, {10, 12}}, {{1, 2}, {3, 4}, {10, 12}}},
      {"far apart", {{0, 1}, {kFar, kFar + 3}}, {{0, 1}, {kFar, kFar + 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IdRuns runs = RunsOf(c.appended);
    EXPECT_EQ(RunsRead(runs), c.runs);
    EXPECT_EQ(runs.ToVector(), IdsOf(c.appended));
    EXPECT_EQ(runs.IdCount(), IdsOf(c.appended).size());
    EXPECT_EQ(runs.Empty(), c.runs.empty());
  }
}

TEST(IdRuns, ReadsBackScatteredIdsAndTheirUnion) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::set<uint64_t> a;
    std::set<uint64_t> b;
    for (int i = 0; i < 300; ++i) {
      // Mostly small steps with the odd large jump, so that runs, single ids and long gaps all occur.
      a.insert(random() % 8 == 0 ? random() >> 20 : random() % 2000);
      b.insert(random() % 3000);
    }
    const std::vector<EntityId> ids_a(a.begin(), a.end());
    const std::vector<EntityId> ids_b(b.begin(), b.end());
    const IdRuns runs_a = IdRuns::FromAscending(ids_a);
    EXPECT_EQ(runs_a.ToVector(), ids_a);

    std::vector<EntityId> united;
    std::ranges::set_union(ids_a, ids_b, std::back_inserter(united));
    const IdRuns runs_b = IdRuns::FromAscending(ids_b);
    EXPECT_EQ(IdRuns::Union(runs_a, runs_b).ToVector(), united);
    EXPECT_EQ(IdRuns::Union(runs_b, runs_a).ToVector(), united);
    EXPECT_EQ(IdRuns::Union(runs_a, IdRuns{}).ToVector(), ids_a);
  }
}

}  // namespace
}  // namespace model::detail
