#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/parallel/StableSortByKey.h"

namespace {

struct Record {
  uint64_t key = 0;
  uint32_t position = 0;  // in the list before sorting, to see that equal keys keep their order
  friend bool operator==(const Record&, const Record&) = default;
};

struct SortCase {
  std::string name;
  size_t count;
  std::function<uint64_t(uint64_t)> key_of;  // of the record at a position
};

// Each list sorts to what one thread's stable sort gives: short ones on this thread, long ones in passes over
// digits, with many repeated keys, keys whose spread needs every pass, keys near the largest value, and one key only.
TEST(StableSortByKeyTest, ListsSortAsOneThreadsStableSortDoes) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const std::vector<SortCase> cases = {
      {"short", 1000, [](uint64_t i) { return (i * 7919) % 97; }},
      {"repeated keys", 300'007, [](uint64_t i) { return (i * 7919) % 1000; }},
      {"spread over every digit", 200'003, [](uint64_t i) { return (i * 0x9E3779B97F4A7C15ull) >> (i % 7); }},
      {"near the largest key", 150'001, [](uint64_t i) { return kMax - (i * 104'729) % 50'000; }},
      {"one key", 100'000, [](uint64_t) { return uint64_t{42}; }},
  };
  for (const SortCase& sort_case : cases) {
    SCOPED_TRACE(sort_case.name);
    std::vector<Record> records;
    for (uint64_t i = 0; i < sort_case.count; ++i) records.push_back({sort_case.key_of(i), static_cast<uint32_t>(i)});
    std::vector<Record> expected = records;
    std::ranges::stable_sort(expected, {}, &Record::key);
    parallel::StableSortByKey(records, &Record::key);
    EXPECT_TRUE(records == expected);
  }
}

}  // namespace
