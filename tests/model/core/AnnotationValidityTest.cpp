// Tests of when text styles and stored text, dimension and section plane records are valid.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "core/validation/detail/AnnotationValidity.h"

namespace model::detail {
namespace {

// NaN fails every ordered comparison, so a check written as "reject if too small or too large"
// would let it pass. Infinity is stopped by a range with an upper limit but needs its own test for
// coordinates, which have none in the rows below.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// One case of a table: each loop builds a fresh valid record, applies the change and compares the
// verdict. Because a rejected row differs from the valid base only by its change, the rejection
// can be pinned on that change.
template <typename Record>
struct ValidityRow {
  const char* name;
  std::function<void(Record&)> change;  // applied to a valid record
  bool valid;
};

// The size range is closed, so 4 and 400 pass while 3.5 and 400.5 fail. Red, green and blue may
// run from 0 to 1, but alpha must be 1: both 0.999 and 1.0001 are rejected.
TEST(AnnotationValidityTest, TextStyle) {
  const std::vector<ValidityRow<TextStyle>> rows = {
      {"default", [](TextStyle&) {}, true},
      {"smallest size", [](TextStyle& s) { s.size = 4.0; }, true},
      {"largest size", [](TextStyle& s) { s.size = 400.0; }, true},
      {"too small", [](TextStyle& s) { s.size = 3.5; }, false},
      {"too large", [](TextStyle& s) { s.size = 400.5; }, false},
      {"NaN size", [](TextStyle& s) { s.size = kNan; }, false},
      {"infinite size", [](TextStyle& s) { s.size = kInf; }, false},
      {"negative zero red", [](TextStyle& s) { s.color.red = -0.0f; }, true},
      {"white",
       [](TextStyle& s) {
         // Puts every channel on its upper limit at once, showing that 1 itself is accepted.
         s.color = {1.0f, 1.0f, 1.0f, 1.0f};
       },
       true},
      {"negative red", [](TextStyle& s) { s.color.red = -0.0001f; }, false},
      {"green above 1", [](TextStyle& s) { s.color.green = 1.0001f; }, false},
      {"NaN blue", [](TextStyle& s) { s.color.blue = kNanF; }, false},
      {"infinite green", [](TextStyle& s) { s.color.green = kInfF; }, false},
      {"translucent", [](TextStyle& s) { s.color.alpha = 0.999f; }, false},
      {"alpha above 1", [](TextStyle& s) { s.color.alpha = 1.0001f; }, false},
  };
  // The trace adds the row's name to a failure, and EXPECT_EQ lets the remaining rows run after
  // one.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TextStyle style;
    row.change(style);
    EXPECT_EQ(style.IsValid(), row.valid);
  }
}

TEST(AnnotationValidityTest, TextRecord) {
  const std::vector<ValidityRow<TextRecord>> rows = {
      {"leader text", [](TextRecord&) {}, true},
      {"one space", [](TextRecord& t) { t.text = " "; }, true},
      {"empty label", [](TextRecord& t) { t.text.clear(); }, false},
      {"infinite point", [](TextRecord& t) { t.point.y = kInf; }, false},
      {"NaN leader", [](TextRecord& t) { t.leader.z = kNan; }, false},
      {"invalid style", [](TextRecord& t) { t.style.size = 1.0; }, false},
      {"screen text",
       [](TextRecord& t) {
         t.screen_position = {{0.5, 0.25}};
       },
       true},
      {"screen text with a NaN leader",
       [](TextRecord& t) {
         // Giving a screen position does not excuse the leader from being finite.
         t.screen_position = {{0.5, 0.25}};
         t.leader.x = kNan;
       },
       false},
      {"NaN screen position",
       [](TextRecord& t) {
         // The bad value is in the second coordinate here and in the first one in the next row, so
         // a check that looks at one coordinate only fails a row.
         t.screen_position = {{0.5, kNan}};
       },
       false},
      {"infinite screen position",
       [](TextRecord& t) {
         t.screen_position = {{kInf, 0.5}};
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TextRecord text;
    // An empty label is invalid, so the base record needs some text before the row's change is
    // applied.
    text.text = "label";
    text.point = {1, 2, 3};
    text.leader = {0, 0, 1};
    row.change(text);
    EXPECT_EQ(IsValidTextRecord(text), row.valid);
  }
}

TEST(AnnotationValidityTest, DimensionRecord) {
  const std::vector<ValidityRow<DimensionRecord>> rows = {
      {"unit length", [](DimensionRecord&) {}, true},
      {"ends 1e-9 apart",
       [](DimensionRecord& d) {
         // The ends must be more than 1e-9 apart: a length of exactly 1e-9 is still rejected,
         // while 2e-9 passes. The loop leaves start at its default, so the end's x alone sets the
         // length.
         d.end = {1e-9, 0, 0};
       },
       false},
      {"ends 2e-9 apart",
       [](DimensionRecord& d) {
         d.end = {2e-9, 0, 0};
       },
       true},
      {"ends equal", [](DimensionRecord& d) { d.end = d.start; }, false},
      {"NaN start", [](DimensionRecord& d) { d.start.x = kNan; }, false},
      {"infinite end", [](DimensionRecord& d) { d.end.z = kInf; }, false},
      {"NaN offset", [](DimensionRecord& d) { d.offset.y = kNan; }, false},
      {"text override is free", [](DimensionRecord& d) { d.text = ""; }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DimensionRecord dimension;
    dimension.end = {1, 0, 0};
    dimension.offset = {0, 1, 0};
    dimension.text = "<> mm";
    row.change(dimension);
    EXPECT_EQ(IsValidDimensionRecord(dimension), row.valid);
  }
}

TEST(AnnotationValidityTest, SectionPlaneRecord) {
  const std::vector<ValidityRow<SectionPlaneRecord>> rows = {
      {"unit normal", [](SectionPlaneRecord&) {}, true},
      {"length 1 + 4e-10",
       [](SectionPlaneRecord& p) {
         // The normal's length may miss 1 by a little: 4e-10 is tolerated and 1e-9 in the next row
         // is not. Loosening or tightening the tolerance past either value breaks a row.
         p.normal = {1 + 4e-10, 0, 0};
       },
       true},
      {"length 1 + 1e-9",
       [](SectionPlaneRecord& p) {
         p.normal = {1 + 1e-9, 0, 0};
       },
       false},
      {"zero normal",
       [](SectionPlaneRecord& p) {
         // A zero vector is finite, so a finiteness check alone would accept it; the length check
         // has to reject it.
         p.normal = {0, 0, 0};
       },
       false},
      {"NaN normal", [](SectionPlaneRecord& p) { p.normal.x = kNan; }, false},
      {"infinite point", [](SectionPlaneRecord& p) { p.point.z = -kInf; }, false},
      {"names and flags are free",
       [](SectionPlaneRecord& p) {
         // Unlike the label of a text record, the name of a section plane may be empty.
         p.name.clear();
         p.active = true;
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SectionPlaneRecord plane;
    plane.point = {1, 2, 3};
    plane.normal = {1, 0, 0};
    plane.name = "cut";
    row.change(plane);
    EXPECT_EQ(IsValidSectionPlaneRecord(plane), row.valid);
  }
}

}  // namespace
}  // namespace model::detail
