// Tests of the union of two shared plugin-data maps.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/detail/PluginDataMerge.h"

namespace model::detail {
namespace {

// Runs a merge of two plugin-data maps over a table of cases and checks both the merged entries
// and which input handle, if either, comes back as the result. Each row is turned into two
// handles, merged, and compared with the expected sharing and contents. The inputs are then read
// again to show that the merge left them alone.
enum class Shares { kFirst, kSecond, kNeither };

struct MergeRow {
  const char* name;
  std::optional<PluginDataMap> first;  // absent: no map at all
  std::optional<PluginDataMap> second;
  // With both maps absent either input would match, since both handles are null; that row uses
  // kFirst.
  Shares shares;
  PluginDataMap expected;  // the entries of the result; empty for no map
};

// Each call makes its own handle, so the "equal maps" row merges two separately made ones.
SharedPluginData Share(const std::optional<PluginDataMap>& map) {
  return map ? SharedPluginData::Make(*map) : nullptr;
}

TEST(MergeSharedPluginDataTest, KeepsTheFirstMapWhenTheSecondAddsNothing) {
  const PluginDataMap a{{"a", "1"}};
  const PluginDataMap ab{{"a", "1"}, {"b", "2"}};
  // Only ids decide whether the second map adds anything: {b: other} against {a: 1, b: 2} adds
  // none, so the first is kept despite the differing value.
  const std::vector<MergeRow> rows = {
      {"both absent", std::nullopt, std::nullopt, Shares::kFirst, {}},
      {"second absent", a, std::nullopt, Shares::kFirst, a},
      {"second empty", a, PluginDataMap{}, Shares::kFirst, a},
      {"equal maps", ab, ab, Shares::kFirst, ab},
      {"second's ids all present", ab, PluginDataMap{{"b", "other"}}, Shares::kFirst, ab},
      {"first absent", std::nullopt, ab, Shares::kSecond, ab},
      {"first empty", PluginDataMap{}, a, Shares::kSecond, a},
      {"disjoint", a, PluginDataMap{{"b", "2"}}, Shares::kNeither, ab},
      {"first wins on a shared id", PluginDataMap{{"a", "1"}, {"c", "3"}}, PluginDataMap{{"a", "lost"}, {"b", "2"}},
       Shares::kNeither, PluginDataMap{{"a", "1"}, {"b", "2"}, {"c", "3"}}},
  };
  for (const MergeRow& row : rows) {
    SCOPED_TRACE(row.name);
    const SharedPluginData first = Share(row.first);
    const SharedPluginData second = Share(row.second);
    const SharedPluginData merged = MergeSharedPluginData(first, second);
    switch (row.shares) {
      case Shares::kFirst:
        EXPECT_TRUE(merged == first);
        break;
      case Shares::kSecond:
        EXPECT_TRUE(merged == second);
        break;
      case Shares::kNeither:
        EXPECT_FALSE(merged == first || merged == second);
        break;
    }
    // A null result reads as an empty map here, so only the switch above can tell the two apart.
    EXPECT_EQ(merged ? *merged : PluginDataMap{}, row.expected);
    // The inputs are shared with other records and stay as they were.
    EXPECT_EQ(first ? std::optional(*first) : std::nullopt, row.first);
    // Also requires that an empty map yields a non-null handle, as nullopt differs from an empty
    // map.
    EXPECT_EQ(second ? std::optional(*second) : std::nullopt, row.second);
  }
}

TEST(MergeSharedPluginDataTest, OneMapMergedWithItselfIsReturnedAsIs) {
  // One handle serves as both arguments, unlike the table's rows.
  const SharedPluginData map = SharedPluginData::Make({{"a", "1"}});
  EXPECT_EQ(MergeSharedPluginData(map, map), map);
}

}  // namespace
}  // namespace model::detail
