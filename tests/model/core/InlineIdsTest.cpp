// The inline id list against std::vector: the same ids in the same order through every edit, copy and move, as
// the list crosses its inline limit in both directions; the sanitizers catch leaks and overruns on the way.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/InlineIds.h"

namespace model::detail {
namespace {

template <typename Ids>
class InlineIdsTest : public testing::Test {};

using InlineIdsKinds = testing::Types<InlineIds<1>, InlineIds<5>>;
TYPED_TEST_SUITE(InlineIdsTest, InlineIdsKinds);

template <size_t kInline>
constexpr size_t InlineLimit(const InlineIds<kInline>*) {
  return kInline;
}

template <typename Ids>
void ExpectSame(const Ids& ids, const std::vector<EntityId>& expected) {
  ASSERT_EQ(ids.size(), expected.size());
  ASSERT_EQ(ids.empty(), expected.empty());
  ASSERT_TRUE(ids == expected);
  ASSERT_GE(ids.capacity(), ids.size());
  ASSERT_EQ(std::span<const EntityId>(ids).data(), ids.data());
  if (!expected.empty()) {
    ASSERT_EQ(ids.front(), expected.front());
    ASSERT_EQ(ids.back(), expected.back());
  }
  // Only a list beyond its inline limit may hold heap memory, and then exactly its capacity.
  const size_t limit = InlineLimit(&ids);
  ASSERT_EQ(ids.HeapBytes(), ids.capacity() > limit ? ids.capacity() * sizeof(EntityId) : 0);
}

// Every edit applied to both the list and a vector, with sizes wandering from empty to several times the inline
// limit, and copies and moves taken from whatever state the list is in.
TYPED_TEST(InlineIdsTest, RandomEditsMatchAVector) {
  using Ids = TypeParam;
  const size_t limit = InlineLimit(static_cast<Ids*>(nullptr));
  std::mt19937_64 random(11);
  const auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  uint64_t next = 1;
  const auto fresh = [&] { return EntityId(next++); };
  const auto fresh_run = [&] {
    std::vector<EntityId> run(below(limit + 3));
    for (EntityId& id : run) id = fresh();
    return run;
  };

  Ids ids;
  std::vector<EntityId> expected;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    // Past three times the limit, removals win, so the list keeps crossing the limit both ways.
    const bool shrink = expected.size() > 3 * limit && below(2) == 0;
    const size_t op = shrink ? 8 + below(3) : below(17);
    const size_t at = below(expected.size() + 1);
    switch (op) {
      case 0:
      case 1: {
        const EntityId id = fresh();
        ids.push_back(id);
        expected.push_back(id);
        break;
      }
      case 2: {
        const EntityId id = fresh();
        ASSERT_EQ(ids.emplace_back(id), id);
        expected.emplace_back(id);
        break;
      }
      case 3: {
        const EntityId id = fresh();
        const EntityId* inserted = ids.insert(ids.begin() + at, id);
        ASSERT_EQ(inserted, ids.begin() + at);
        ASSERT_EQ(*inserted, id);
        expected.insert(expected.begin() + at, id);
        break;
      }
      case 4:  // one of its own ids, which growing must not lose
        if (expected.empty()) break;
        {
          const size_t from = below(expected.size());
          ids.insert(ids.begin() + at, ids[from]);
          expected.insert(expected.begin() + at, expected[from]);
        }
        break;
      case 5: {
        const std::vector<EntityId> run = fresh_run();
        const EntityId* first = ids.insert(ids.begin() + at, run.begin(), run.end());
        ASSERT_EQ(first, ids.begin() + at);
        expected.insert(expected.begin() + at, run.begin(), run.end());
        break;
      }
      case 6:
        ids.reserve(below(4 * limit));
        break;
      case 7:
        if (!expected.empty()) {
          ids.pop_back();
          expected.pop_back();
        }
        break;
      case 8:
        if (at < expected.size()) {
          ASSERT_EQ(ids.erase(ids.begin() + at), ids.begin() + at);
          expected.erase(expected.begin() + at);
        }
        break;
      case 9: {
        const size_t last = at + below(expected.size() - at + 1);
        ASSERT_EQ(ids.erase(ids.begin() + at, ids.begin() + last), ids.begin() + at);
        expected.erase(expected.begin() + at, expected.begin() + last);
        break;
      }
      case 10:
        if (!expected.empty()) {
          const EntityId id = expected[below(expected.size())];
          ASSERT_EQ(Erase(ids, id), std::erase(expected, id));
        }
        break;
      case 11:
        ids.clear();
        expected.clear();
        break;
      case 12: {
        expected = fresh_run();
        if (below(2) == 0) {
          ids = expected;
        } else {
          ids = std::span<const EntityId>(expected);
        }
        break;
      }
      case 13: {
        const EntityId a = fresh();
        const EntityId b = fresh();
        ids = {a, b, a};
        expected = {a, b, a};
        break;
      }
      case 14: {  // a copy equals the list and then lives apart from it
        Ids copy(ids);
        ExpectSame(copy, expected);
        copy.push_back(fresh());
        ExpectSame(ids, expected);
        break;
      }
      case 15: {  // copy-assigned over a target in a state of its own
        Ids target(fresh_run());
        target = ids;
        ExpectSame(target, expected);
        target.clear();
        ExpectSame(ids, expected);
        break;
      }
      case 16: {  // moved away and back; the moved-from lists are empty and take new ids
        Ids moved(std::move(ids));
        ExpectSame(moved, expected);
        ExpectSame(ids, {});
        Ids target(fresh_run());
        target = std::move(moved);
        ExpectSame(target, expected);
        ExpectSame(moved, {});
        const EntityId id = fresh();
        moved.push_back(id);
        ExpectSame(moved, {id});
        ids = std::move(target);
        break;
      }
    }
    ExpectSame(ids, expected);
  }
}

// Construction from each source, and assignment of a list to itself, in inline and heap states.
TYPED_TEST(InlineIdsTest, BuildsFromEverySourceAndSurvivesSelfAssignment) {
  using Ids = TypeParam;
  const size_t limit = InlineLimit(static_cast<Ids*>(nullptr));
  for (const size_t count : {size_t{0}, size_t{1}, limit, limit + 1, 3 * limit}) {
    SCOPED_TRACE(count);
    std::vector<EntityId> expected;
    for (size_t i = 0; i < count; ++i) expected.emplace_back(100 + i);

    ExpectSame(Ids(expected), expected);
    ExpectSame(Ids(std::span<const EntityId>(expected)), expected);
    ExpectSame(Ids(expected.begin(), expected.end()), expected);

    Ids ids(expected);
    Ids& alias = ids;
    ids = alias;
    ExpectSame(ids, expected);
    ids = std::move(alias);
    ExpectSame(ids, expected);
  }
  ExpectSame(Ids{EntityId(7), EntityId(8)}, {EntityId(7), EntityId(8)});
}

// A list that grew onto the heap keeps its block when it shrinks, as a vector does; its copies take only what
// they need, so a copy of a short list is inline again.
TYPED_TEST(InlineIdsTest, ShrunkListKeepsItsBlockAndCopiesGoBackInline) {
  using Ids = TypeParam;
  const size_t limit = InlineLimit(static_cast<Ids*>(nullptr));
  Ids ids;
  for (size_t i = 0; i <= limit; ++i) ids.push_back(EntityId(i));
  ASSERT_GT(ids.HeapBytes(), 0u);
  const size_t heap_bytes = ids.HeapBytes();
  while (ids.size() > 1) ids.pop_back();
  EXPECT_EQ(ids.HeapBytes(), heap_bytes);
  const Ids copy(ids);
  EXPECT_EQ(copy.HeapBytes(), 0u);
  ExpectSame(copy, {EntityId(0)});
}

}  // namespace
}  // namespace model::detail
