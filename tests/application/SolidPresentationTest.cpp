/*
 * Checks that a solid record measures lazily: building one runs nothing, the first read runs the
 * provider, and later reads reuse its answer. The tests hand the record a provider that counts its
 * runs in a local int, so the count after some reads tells whether the answer was cached, carried
 * along by a move or not stored after a throw. The last test goes through DescribeSolid instead
 * and checks the answer itself on boxes in a model.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SolidGroups.h"
#include "application/presentation/SolidPresentation.h"
#include "foundation/units/LengthFormat.h"
#include "model/Model.h"

namespace {

using application::SolidPresentation;
using Value = SolidPresentation::Value;

// A provider answering `value` that notes each run in `runs`.
SolidPresentation::Provider NotingProvider(Value value, int& runs) {
  // The closure owns its answer and returns a copy, so a second run would answer the same and only
  // the count would show it. `runs` is held by reference and has to outlive the record.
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
        // Braces evaluate left to right, so IsSolid() is the read that measures when this one
        // comes first; Get() then fills in the text.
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
    // A cache that took a false flag or an empty text for "not measured yet" would run the
    // provider again in the last two cases.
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
  // Only the new record is read from here on, so a count of 1 shows that the answer moved along.
  const SolidPresentation moved = std::move(first);
  EXPECT_TRUE(moved.IsSolid());
  EXPECT_EQ(moved.GetVolumeText(), "27 m³");
  EXPECT_EQ(runs, 1);
}

TEST(SolidPresentationTest, RecordMovedBeforeReadingMeasuresOnceWhereItIsRead) {
  int runs = 0;
  SolidPresentation first(NotingProvider({true, "27 m³"}, runs));
  // Nothing is measured yet, so here it is the provider that has to move.
  const SolidPresentation moved = std::move(first);
  EXPECT_EQ(moved.GetVolumeText(), "27 m³");
  EXPECT_TRUE(moved.IsSolid());
  EXPECT_EQ(runs, 1);
}

TEST(SolidPresentationTest, ThrowingProviderCachesNothingAndRunsAgainOnTheNextRead) {
  int runs = 0;
  const SolidPresentation record([&runs]() -> Value {
    // The count rises before the throw, so the failed run counts too: run 1 throws, run 2 answers,
    // and the text read after it uses the cache, which leaves 2.
    if (++runs == 1) throw std::runtime_error("measuring failed");
    return {true, "3 m³"};
  });
  EXPECT_THROW((void)record.IsSolid(), std::runtime_error);
  EXPECT_TRUE(record.IsSolid());
  EXPECT_EQ(record.GetVolumeText(), "3 m³");
  EXPECT_EQ(runs, 2);
}

// Measured at the placed scale: a 1 m cube shown at scale 2 holds a 2 m cube's volume; an open box is no solid.
TEST(DescribeSolidTest, MeasuresTheContentsUnderThePlacementInTheModelsUnits) {
  model::ModelBuilder builder;
  const model::Group cube = model::test::AddBoxGroup(builder, builder.RootEntities(), {0, 0, 0}, {1, 1, 1});
  const model::Group open = model::test::AddBoxGroup(builder, builder.RootEntities(), {2, 0, 0}, {3, 1, 1}, {}, 0);
  const auto built = builder.Build();
  ASSERT_TRUE(built.has_value());
  const auto doubled = cgmath::Affine3<double>::Scaling(2, 2, 2);
  const units::UnitSettings units{.lengthUnit = 4, .decimals = 2, .showSuffix = true};

  const SolidPresentation placed = application::DescribeSolid(cube.GetDefinition(), doubled, units);
  EXPECT_TRUE(placed.IsSolid());
  EXPECT_EQ(placed.GetVolumeText(), units::FormatVolume(8.0, units));
  // The unscaled volume has to format differently, or the match above would say nothing about the
  // placement.
  EXPECT_NE(placed.GetVolumeText(), units::FormatVolume(1.0, units));

  const SolidPresentation opened = application::DescribeSolid(open.GetDefinition(), doubled, units);
  EXPECT_FALSE(opened.IsSolid());
  EXPECT_TRUE(opened.GetVolumeText().empty());
}

}  // namespace
