// The placements' path table: paths that share their leading steps, read back, compared and copied between tables as
// the lists of ids they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/scene/ScenePlacements.h"

namespace {

using Ids = std::vector<uint64_t>;

// The paths of a walk: each one step below one made before it, and some of the same ids made apart.
struct WalkedPaths {
  drawing::ScenePaths table;
  std::vector<uint32_t> paths{0};  // paths[k] stands for ids[k]
  std::vector<Ids> ids{{}};

  uint32_t Below(size_t parent, uint64_t id) {
    paths.push_back(table.Add(paths[parent], id));
    Ids longer = ids[parent];
    longer.push_back(id);
    ids.push_back(std::move(longer));
    return paths.back();
  }
  uint32_t Apart(const Ids& path_ids) {
    paths.push_back(table.Add(path_ids));
    ids.push_back(path_ids);
    return paths.back();
  }
};

WalkedPaths SomePaths() {
  WalkedPaths walked;
  walked.Below(0, 7);       // 1: 7
  walked.Below(1, 3);       // 2: 7 3
  walked.Below(2, 9);       // 3: 7 3 9
  walked.Below(2, 2);       // 4: 7 3 2
  walked.Below(1, 30);      // 5: 7 30
  walked.Below(0, 5);       // 6: 5
  walked.Apart({7, 3, 9});  // 7: 7 3 9, sharing nothing
  walked.Apart({7, 3});     // 8
  walked.Below(3, 1);       // 9: 7 3 9 1
  walked.Below(7, 1);       // 10: 7 3 9 1 below the apart path
  return walked;
}

// Every answer of the table is the answer of the ids each path stands for, whichever paths share steps.
TEST(ScenePaths, AnswersAsTheIdListsItsPathsStandFor) {
  const WalkedPaths walked = SomePaths();
  const drawing::ScenePaths& table = walked.table;
  for (size_t a = 0; a < walked.paths.size(); ++a) {
    SCOPED_TRACE("path " + std::to_string(a));
    const uint32_t path = walked.paths[a];
    const Ids& ids = walked.ids[a];
    EXPECT_EQ(table.Ids(path), ids);
    EXPECT_EQ(table.Length(path), ids.size());
    for (uint32_t step = 0; step < ids.size(); ++step) EXPECT_EQ(table.IdAt(path, step), ids[step]);
    for (size_t b = 0; b < walked.paths.size(); ++b) {
      SCOPED_TRACE("against path " + std::to_string(b));
      const uint32_t other = walked.paths[b];
      const Ids& other_ids = walked.ids[b];
      EXPECT_EQ(table.Before(path, table, other), ids < other_ids);
      EXPECT_EQ(table.SameIds(path, table, other), ids == other_ids);
      if (ids == other_ids) EXPECT_EQ(table.HashOf(path), table.HashOf(other));
      for (uint64_t length = 0; length <= other_ids.size() + 1; ++length) {
        const bool shared = ids.size() >= length && other_ids.size() >= length &&
                            std::equal(ids.begin(), ids.begin() + static_cast<ptrdiff_t>(length), other_ids.begin());
        EXPECT_EQ(table.SharesLeadingIds(path, other_ids, length), shared) << length;
      }
    }
  }
}

// A copy into another table stands for the same ids, compares with the original as equal, and copies of paths that
// shared steps share them again: copying a path below one already copied adds one entry.
TEST(ScenePaths, CopiesStandForTheSameIdsAndShareTheirCopiedSteps) {
  const WalkedPaths walked = SomePaths();
  drawing::ScenePaths copy;
  copy.Add(Ids{4, 4});  // entries of its own before the copies
  std::vector<uint32_t> copies;
  std::vector<uint32_t> copied(walked.paths.size());
  for (size_t k = 0; k < walked.paths.size(); ++k) {
    SCOPED_TRACE(k);
    copied[k] = copy.Copy(walked.table, walked.paths[k], copies);
    EXPECT_EQ(copy.Ids(copied[k]), walked.ids[k]);
    EXPECT_TRUE(copy.SameIds(copied[k], walked.table, walked.paths[k]));
    EXPECT_EQ(copy.HashOf(copied[k]), walked.table.HashOf(walked.paths[k]));
    for (size_t b = 0; b < walked.paths.size(); ++b) {
      EXPECT_EQ(copy.Before(copied[k], walked.table, walked.paths[b]), walked.ids[k] < walked.ids[b]) << b;
    }
  }
  EXPECT_EQ(copy.size(), 2 + walked.table.size());
  const size_t before = copy.size();
  EXPECT_EQ(copy.Copy(walked.table, walked.paths[3], copies), copied[3]);
  EXPECT_EQ(copy.size(), before);
}

}  // namespace
