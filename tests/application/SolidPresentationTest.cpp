#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application/SolidPresentation.h"

namespace {

using application::SolidPresentation;
using Value = SolidPresentation::Value;

// A provider answering `value` that notes each run in `runs`.
SolidPresentation::Provider NotingProvider(Value value, int& runs) {
  return [value = std::move(value), &runs] {
    ++runs;
    return value;
  };
}

enum class Read { kGet, kFlag, kText };

// Reads in `order` and returns what each read saw, flag and text as one Value.
std::vector<Value> ReadInOrder(const SolidPresentation& record, const std::vector<Read>& order) {
  std::vector<Value> seen;
  for (Read read : order) {
    switch (read) {
      case Read::kGet:
        seen.push_back(record.Get());
        break;
      case Read::kFlag:
        seen.push_back({record.IsSolid(), record.Get().volume_text});
        break;
      case Read::kText:
        seen.push_back({record.Get().solid, record.GetVolumeText()});
        break;
    }
  }
  return seen;
}

TEST(SolidPresentationTest, WithoutProviderEveryReadIsNotSolidWithoutText) {
  const SolidPresentation record;
  EXPECT_FALSE(record.IsSolid());
  EXPECT_EQ(record.GetVolumeText(), "");
  EXPECT_FALSE(record.Get().solid);
}

// Whichever read comes first measures; no later read measures again, whatever the answer was.
TEST(SolidPresentationTest, MeasuresOnceOnTheFirstReadOfAnyKind) {
  const struct {
    const char* name;
    Value answer;
    std::vector<Read> order;
  } cases[] = {
      {"panel order on a solid", {true, "8 m³"}, {Read::kFlag, Read::kFlag, Read::kText}},
      {"text first", {true, "8 m³"}, {Read::kText, Read::kFlag, Read::kText}},
      {"value first", {true, "1.5 m³"}, {Read::kGet, Read::kText, Read::kFlag}},
      {"not solid", {false, ""}, {Read::kFlag, Read::kFlag, Read::kText}},
      {"solid with an empty text", {true, ""}, {Read::kText, Read::kText, Read::kFlag}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    const SolidPresentation record(NotingProvider(c.answer, runs));
    EXPECT_EQ(runs, 0);
    for (const Value& seen : ReadInOrder(record, c.order)) {
      EXPECT_EQ(seen.solid, c.answer.solid);
      EXPECT_EQ(seen.volume_text, c.answer.volume_text);
    }
    EXPECT_EQ(runs, 1);
  }
}

TEST(SolidPresentationTest, RecordDestroyedUnreadNeverMeasures) {
  int runs = 0;
  { const SolidPresentation record(NotingProvider({true, "1 m³"}, runs)); }
  EXPECT_EQ(runs, 0);
}

TEST(SolidPresentationTest, MovedRecordKeepsItsMeasurement) {
  int runs = 0;
  SolidPresentation first(NotingProvider({true, "27 m³"}, runs));
  EXPECT_TRUE(first.IsSolid());
  const SolidPresentation moved = std::move(first);
  EXPECT_TRUE(moved.IsSolid());
  EXPECT_EQ(moved.GetVolumeText(), "27 m³");
  EXPECT_EQ(runs, 1);
}

TEST(SolidPresentationTest, RecordMovedBeforeReadingMeasuresOnceWhereItIsRead) {
  int runs = 0;
  SolidPresentation first(NotingProvider({true, "27 m³"}, runs));
  const SolidPresentation moved = std::move(first);
  EXPECT_EQ(moved.GetVolumeText(), "27 m³");
  EXPECT_TRUE(moved.IsSolid());
  EXPECT_EQ(runs, 1);
}

TEST(SolidPresentationTest, ThrowingProviderCachesNothingAndRunsAgainOnTheNextRead) {
  int runs = 0;
  const SolidPresentation record([&runs]() -> Value {
    if (++runs == 1) throw std::runtime_error("measuring failed");
    return {true, "3 m³"};
  });
  EXPECT_THROW((void)record.IsSolid(), std::runtime_error);
  EXPECT_TRUE(record.IsSolid());
  EXPECT_EQ(record.GetVolumeText(), "3 m³");
  EXPECT_EQ(runs, 2);
}

}  // namespace
