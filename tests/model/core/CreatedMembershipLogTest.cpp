// Tests of the created-membership log: every change reads back as it was written, in order, whatever the ids and
// contexts, the notes the changes came with are kept distinct, and its capacity follows a vector's so that the
// history's byte estimate is unchanged; appending in parallel asks for an item's changes only as its header says, and a
// run of insertions written in parallel equals its changes pushed one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "core/detail/CreatedMembershipLog.h"

namespace model::detail {
namespace {

using Changes = std::vector<CreatedMembership>;

Changes ReadBack(const CreatedMembershipLog& log) {
  return Changes(log.begin(), log.end());
}

CreatedMembershipLog LogOf(const Changes& changes) {
  CreatedMembershipLog log;
  for (const CreatedMembership& change : changes) log.push_back(change);
  return log;
}

TEST(CreatedMembershipLog, ReadsBackWhatWasWritten) {
  const uint64_t kTop = ~uint64_t{0};
  std::mt19937_64 random(3);
  Changes scattered;
  for (int i = 0; i < 500; ++i) {
    scattered.push_back({random() % 3 == 0 ? random() : random() % 4, static_cast<ListNumber>(random() % 14),
                         random() >> (random() % 64), random() % 2 == 0});
  }
  struct Case {
    const char* name;
    Changes changes;
  };
  const Case cases[] = {
      {"none", {}},
      {"one", {{0, ListNumber::kVertices, 7, true}}},
      {"a creation's run",
       {{0, ListNumber::kVertices, 100, true},
        {0, ListNumber::kEdges, 101, true},
        {0, ListNumber::kElements, 101, true},
        {0, ListNumber::kVertices, 102, true}}},
      {"steps of one either way and of two",
       {{0, ListNumber::kVertices, 50, true},
        {0, ListNumber::kVertices, 49, false},
        {0, ListNumber::kEdges, 51, true},
        {0, ListNumber::kEdges, 50, true},
        {0, ListNumber::kElements, 48, true}}},
      {"ids going back and contexts changing",
       {{5, ListNumber::kFaces, 900, true},
        {5, ListNumber::kFaces, 900, false},
        {0, ListNumber::kLayers, 3, true},
        {kTop, ListNumber::kGroups, 0, false}}},
      {"extreme values", {{kTop, ListNumber::kLayers, kTop, true}, {0, ListNumber::kElements, 0, false}}},
      {"scattered", scattered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CreatedMembershipLog log = LogOf(c.changes);
    EXPECT_EQ(log.size(), c.changes.size());
    EXPECT_EQ(log.empty(), c.changes.empty());
    EXPECT_EQ(ReadBack(log), c.changes);
    EXPECT_EQ(ReadBack(CreatedMembershipLog(log)), c.changes) << "a copy";

    // Appending a log continues the encoding where the first one ended.
    CreatedMembershipLog joined = LogOf(c.changes);
    joined.Append(log);
    Changes twice = c.changes;
    twice.insert(twice.end(), c.changes.begin(), c.changes.end());
    EXPECT_EQ(ReadBack(joined), twice);
    // The next change is encoded against the last appended one.
    const CreatedMembership next{3, ListNumber::kEdges, 12, true};
    joined.push_back(next);
    twice.push_back(next);
    EXPECT_EQ(ReadBack(joined), twice) << "a change after the appended ones";
    joined.Append(CreatedMembershipLog());
    EXPECT_EQ(ReadBack(joined), twice) << "an empty log appended";
    CreatedMembershipLog onto_empty;
    onto_empty.Append(log);
    EXPECT_EQ(ReadBack(onto_empty), c.changes);

    CreatedMembershipLog cleared = LogOf(c.changes);
    cleared.clear();
    cleared.push_back({1, ListNumber::kCurves, 4, true});
    EXPECT_EQ(ReadBack(cleared), (Changes{{1, ListNumber::kCurves, 4, true}}));
  }
}

TEST(CreatedMembershipLog, KeepsTheDistinctNotesWhileEveryChangeBringsOne) {
  using Note = CreatedMembershipLog::Note;
  constexpr auto kGeometry = ChangeCategory::kGeometry;
  constexpr auto kMetadata = ChangeCategory::kMetadata;
  CreatedMembershipLog log;
  log.push_back({2, ListNumber::kVertices, 10, true}, kGeometry);
  log.push_back({2, ListNumber::kVertices, 11, true}, kGeometry);
  log.push_back({0, ListNumber::kVertices, 12, true}, kGeometry);
  log.push_back({2, ListNumber::kVertices, 13, false}, kGeometry);
  // A model-wide list notes no context, whatever context the change names.
  log.push_back({0, ListNumber::kLayers, 14, true}, kMetadata);
  const std::vector<Note> expected{
      {0, kGeometry}, {2, kGeometry}, {CreatedMembershipLog::kNoteWithoutContext, kMetadata}};
  EXPECT_TRUE(log.NotesComplete());
  EXPECT_TRUE(std::ranges::equal(log.Notes(), expected));

  CreatedMembershipLog copy = log;
  EXPECT_TRUE(std::ranges::equal(copy.Notes(), expected)) << "a copy";
  CreatedMembershipLog later;
  later.push_back({7, ListNumber::kFaces, 20, true}, kGeometry);
  copy.Append(later);
  EXPECT_TRUE(copy.NotesComplete());
  EXPECT_EQ(copy.Notes().size(), 4u) << "appending unites the notes";

  later.push_back({7, ListNumber::kFaces, 21, true});
  EXPECT_FALSE(later.NotesComplete()) << "a change without its note";
  copy.Append(later);
  EXPECT_FALSE(copy.NotesComplete()) << "appending an incomplete log";
  copy.clear();
  EXPECT_TRUE(copy.NotesComplete());
  EXPECT_TRUE(copy.Notes().empty());
}

// A run of new ids joining their lists reads back, notes and continues exactly as pushing each change with its note
// would: after a log that ended elsewhere, in another context or nowhere, and across the parts written in parallel.
TEST(CreatedMembershipLog, AnInsertionRunEqualsItsChangesPushedOneByOne) {
  CreatedMembershipLog::InsertionsByKind insertions;
  insertions[0] = {ListNumber::kVertices, ChangeCategory::kGeometry, std::nullopt, ChangeCategory::kNone};
  insertions[1] = {ListNumber::kEdges, ChangeCategory::kTopology, ListNumber::kElements, ChangeCategory::kGeometry};
  insertions[2] = {ListNumber::kLayers, ChangeCategory::kMetadata, std::nullopt, ChangeCategory::kNone};
  insertions[3] = {ListNumber::kFaces, ChangeCategory::kGeometry, ListNumber::kElements, ChangeCategory::kContents};
  std::mt19937_64 random(11);
  std::vector<EntityType> many(2 * CreatedMembershipLog::kPartItems + 7);
  for (EntityType& kind : many) kind = static_cast<EntityType>(random() % 4);
  struct Case {
    const char* name;
    Changes before;
    uint64_t context;
    uint64_t first;
    std::vector<EntityType> kinds;
  };
  const Case cases[] = {
      {"nothing", {{3, ListNumber::kEdges, 40, true}}, 3, 41, {}},
      {"one item with two lists on an empty log", {}, 0, 0, {EntityType::kEdge}},
      {"after the id before, in the same context",
       {{2, ListNumber::kVertices, 9, true}},
       2,
       10,
       {EntityType::kVertex, EntityType::kEdge, EntityType::kCurve, EntityType::kArcCurve}},
      {"far from the last id, in another context",
       {{7, ListNumber::kFaces, 5000, false}},
       1,
       12,
       {EntityType::kArcCurve, EntityType::kVertex, EntityType::kVertex}},
      {"across the parallel parts", {{4, ListNumber::kLoops, 3, true}}, 4, 1u << 20, many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatedMembershipLog expected;
    CreatedMembershipLog log;
    for (const CreatedMembership& change : c.before) {
      expected.push_back(change, ChangeCategory::kVisibility);
      log.push_back(change, ChangeCategory::kVisibility);
    }
    expected.reserve(expected.size() + 2 * c.kinds.size());
    log.reserve(log.size() + 2 * c.kinds.size());
    for (uint64_t i = 0; i < c.kinds.size(); ++i) {
      const CreatedMembershipLog::KindInsertions& item = insertions[static_cast<uint32_t>(c.kinds[i])];
      expected.push_back({c.context, item.list, c.first + i, true}, item.categories);
      if (item.also) expected.push_back({c.context, *item.also, c.first + i, true}, item.also_categories);
    }
    log.AppendInsertionRun(c.context, c.first, c.kinds, insertions);
    // What follows is encoded against the run's last change, and compared with its note.
    for (CreatedMembershipLog* each : {&expected, &log}) {
      each->push_back({c.context, ListNumber::kFaces, c.first + c.kinds.size() + 1, true}, ChangeCategory::kGeometry);
      each->push_back({9, ListNumber::kGuides, 2, false}, ChangeCategory::kVisibility);
    }
    EXPECT_EQ(ReadBack(log), ReadBack(expected));
    EXPECT_EQ(log.size(), expected.size());
    EXPECT_EQ(log.capacity(), expected.capacity());
    EXPECT_TRUE(log.NotesComplete());
    EXPECT_TRUE(std::ranges::equal(log.Notes(), expected.Notes()));
  }
}

TEST(CreatedMembershipLog, CapacityFollowsAVector) {
  const CreatedMembership change{0, ListNumber::kVertices, 1, true};
  Changes vector;
  CreatedMembershipLog log;
  auto expect_same = [&](const char* step) {
    EXPECT_EQ(log.capacity(), vector.capacity()) << step;
    EXPECT_EQ(log.size(), vector.size()) << step;
  };
  for (int i = 0; i < 5; ++i) {
    vector.push_back(change);
    log.push_back(change);
    expect_same("push");
  }
  vector.reserve(20);
  log.reserve(20);
  expect_same("reserve");
  vector.reserve(3);
  log.reserve(3);
  expect_same("smaller reserve");
  const Changes more(30, change);
  vector.insert(vector.end(), more.begin(), more.end());
  log.Append(LogOf(more));
  expect_same("append beyond the capacity");
  vector.clear();
  log.clear();
  expect_same("clear");
  {
    Changes copied_vector = vector;
    CreatedMembershipLog copied_log = log;
    EXPECT_EQ(copied_log.capacity(), copied_vector.capacity()) << "copy";
  }
  Changes moved_vector = std::move(vector);
  CreatedMembershipLog moved_log = std::move(log);
  EXPECT_EQ(moved_log.capacity(), moved_vector.capacity()) << "move";
  expect_same("moved from");
}

// Items of one or two changes, over several parts of the parallel encoding, after changes already in the log:
// the log reads back, notes and sizes as if every change had been pushed in order.
TEST(CreatedMembershipLog, AppendingInParallelEqualsPushingInOrder) {
  constexpr uint64_t kItems = 200'000;
  const auto changes_of = [](uint64_t item, CreatedMembershipLog& log) {
    const uint64_t context = item < 150'000 ? 4 : 9;
    const uint64_t id = 1'000 + item * (item % 5 == 0 ? 3 : 1);
    log.push_back({context, item % 3 == 0 ? ListNumber::kEdges : ListNumber::kVertices, id, true},
                  ChangeCategory::kGeometry);
    if (item % 3 == 0) log.push_back({context, ListNumber::kElements, id, true}, ChangeCategory::kContents);
  };
  for (const bool with_notes : {true, false}) {
    SCOPED_TRACE(with_notes ? "every change with its note" : "a change without its note first");
    CreatedMembershipLog in_order;
    CreatedMembershipLog in_parallel;
    for (CreatedMembershipLog* log : {&in_order, &in_parallel}) {
      if (with_notes) {
        log->push_back({0, ListNumber::kLayers, 77, true}, ChangeCategory::kMetadata);
      } else {
        log->push_back({0, ListNumber::kLayers, 77, true});
      }
    }
    for (uint64_t item = 0; item < kItems; ++item) changes_of(item, in_order);
    in_parallel.AppendInParallel(kItems, changes_of);

    EXPECT_EQ(in_parallel.size(), in_order.size());
    EXPECT_EQ(ReadBack(in_parallel), ReadBack(in_order));
    EXPECT_EQ(in_parallel.NotesComplete(), in_order.NotesComplete());
    EXPECT_TRUE(std::ranges::equal(in_parallel.Notes(), in_order.Notes()));
    // A change after the parallel ones is encoded against the last of them.
    in_order.push_back({9, ListNumber::kFaces, 5, false}, ChangeCategory::kTopology);
    in_parallel.push_back({9, ListNumber::kFaces, 5, false}, ChangeCategory::kTopology);
    EXPECT_EQ(ReadBack(in_parallel), ReadBack(in_order));
  }
}

// The callback is asked once for every item and once more for the items before each part back to the nearest one
// with a change: a callback that is not pure sees exactly those second calls. Rows place items without changes
// where the walk back to a part's start must pass over them.
TEST(CreatedMembershipLog, AppendingInParallelAsksAgainOnlyForTheItemsBeforeAPart) {
  constexpr uint64_t kPart = CreatedMembershipLog::kPartItems;
  constexpr uint64_t kItems = 3 * kPart + 5;
  struct Row {
    const char* name;
    std::function<bool(uint64_t)> has_changes;
  };
  const Row rows[] = {
      {"every item has a change", [](uint64_t) { return true; }},
      {"a run without changes before a part",
       [](uint64_t item) { return item < 2 * kPart - 10 || item >= 2 * kPart + 3; }},
      {"no change before the second part", [](uint64_t item) { return item >= kPart; }},
      {"every other item has a change", [](uint64_t item) { return item % 2 == 1; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto asked = std::make_unique<std::atomic<int>[]>(kItems);
    const auto changes_of = [&](uint64_t item, CreatedMembershipLog& log) {
      asked[item].fetch_add(1, std::memory_order_relaxed);
      if (row.has_changes(item)) log.push_back({item / 1000, ListNumber::kEdges, 50 + item, true});
    };
    CreatedMembershipLog in_parallel;
    in_parallel.push_back({7, ListNumber::kLayers, 3, true});
    CreatedMembershipLog in_order = in_parallel;
    in_parallel.AppendInParallel(kItems, changes_of);
    for (uint64_t item = 0; item < kItems; ++item) {
      if (row.has_changes(item)) in_order.push_back({item / 1000, ListNumber::kEdges, 50 + item, true});
    }
    EXPECT_EQ(ReadBack(in_parallel), ReadBack(in_order));

    std::vector<int> expected(kItems, 1);
    for (uint64_t start = kPart; start < kItems; start += kPart) {
      for (uint64_t item = start; item-- > 0;) {
        expected[item] = 2;
        if (row.has_changes(item)) break;
      }
    }
    for (uint64_t item = 0; item < kItems; ++item) {
      if (asked[item].load() != expected[item]) {
        ADD_FAILURE() << "item " << item << " asked " << asked[item].load() << " times, expected " << expected[item];
        break;
      }
    }
  }
}

}  // namespace
}  // namespace model::detail
