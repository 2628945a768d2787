// Tests of the point-on-segment test and of the split parameters recorded where two segments touch or cross.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "derived/detail/SplitSegment.h"

namespace model::detail {
namespace {

using SegmentPoint = cgmath::Point3<double>;

TEST(SplitSegmentTest, PointOnSegmentWithinTheToleranceGivesTheClampedParameter) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    SegmentPoint point;
    SegmentPoint a;
    SegmentPoint b;
    std::optional<double> parameter;
  };
  // The tolerance of 1e-9 applies both beside the segment and beyond its ends. A point 0.5e-9 past
  // b is accepted and its parameter is clamped to 1, one 2e-9 past b is refused. A segment no
  // longer than the tolerance yields nothing, even for a point equal to its start, as no useful
  // parameter exists there. NaN in the point or an end also yields nothing.
  const std::vector<Row> rows = {
      {"midpoint", {1, 1, 1}, {0, 0, 0}, {2, 2, 2}, 0.5},
      {"start", {0, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.0},
      {"end", {2, 0, 0}, {0, 0, 0}, {2, 0, 0}, 1.0},
      {"0.5e-9 beyond b", {1 + 0.5e-9, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1.0},
      {"0.5e-9 before a", {-0.5e-9, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0},
      {"2e-9 beyond b", {1 + 2e-9, 0, 0}, {0, 0, 0}, {1, 0, 0}, std::nullopt},
      {"1e-9 beside the middle", {0.5, 1e-9, 0}, {0, 0, 0}, {1, 0, 0}, 0.5},
      {"2e-9 beside the middle", {0.5, 0, 2e-9}, {0, 0, 0}, {1, 0, 0}, std::nullopt},
      {"on the line far beyond the segment", {5, 0, 0}, {0, 0, 0}, {1, 0, 0}, std::nullopt},
      {"segment of length 1e-9", {0, 0, 0}, {0, 0, 0}, {1e-9, 0, 0}, std::nullopt},
      {"segment of length 0", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, std::nullopt},
      {"NaN point", {nan, 0, 0}, {0, 0, 0}, {1, 0, 0}, std::nullopt},
      {"NaN end", {0.5, 0, 0}, {0, 0, 0}, {nan, 0, 0}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<double> parameter = PointOnSegment(row.point, row.a, row.b);
    ASSERT_EQ(parameter.has_value(), row.parameter.has_value());
    if (parameter) {
      // Much tighter than the segment tolerance on purpose: an unclamped parameter of 1 + 0.5e-9
      // would fail here.
      EXPECT_NEAR(*parameter, *row.parameter, 1e-15);
    }
  }
}

TEST(SplitSegmentTest, ContactsRecordTheirParametersInOrder) {
  struct Row {
    const char* name;
    SegmentPoint s_start;
    SegmentPoint s_end;
    SegmentPoint t_start;
    SegmentPoint t_end;
    std::vector<double> s_splits;
    std::vector<double> t_splits;
  };
  // The lists are neither sorted nor freed of duplicates, so whoever uses them has to cope with
  // both. At a shared corner, the end point test and the crossing each add an entry, giving {1, 1}
  // and {0, 0}. For T from x = 3 to x = 1 inside S from 0 to 4, the entries follow T's start and
  // then its end: 3/4 = 0.75, then 1/4 = 0.25. Collinear segments have no single crossing, so only
  // their end points contribute.
  const std::vector<Row> rows = {
      {"X crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 3, 0}, {0.5}, {0.25}},
      // The end point test and the crossing both find the junction on the crossed segment.
      {"T-junction at the start of S", {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0}, {0.5, 0.5}},
      {"corner where S ends and T starts", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1}, {0, 0}},
      {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0.5}, {0.5}},
      {"collinear, one inside the other", {0, 0, 0}, {4, 0, 0}, {3, 0, 0}, {1, 0, 0}, {0.75, 0.25}, {}},
      {"the same segment reversed", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0}, {1, 0}},
      {"parallel apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {}, {}},
      {"skew, one above the other", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, {}, {}},
      {"skew within the tolerance", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0.5e-9}, {0, 1, 0.5e-9}, {0.5}, {0.5}},
      {"lines cross beyond the end of T", {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {}, {}},
      {"T shorter than the tolerance", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 1e-10, 0}, {0.5, 0.5}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SplitSegment s{row.s_start, row.s_end, {}};
    SplitSegment t{row.t_start, row.t_end, {}};
    // One call records on both segments, so t is changed as well as s.
    s.AddIntersections(t);
    // Pointwise also requires equal lengths and compares position by position, so a missing
    // duplicate or a changed order fails.
    EXPECT_THAT(s.splits, testing::Pointwise(testing::DoubleNear(1e-12), row.s_splits));
    EXPECT_THAT(t.splits, testing::Pointwise(testing::DoubleNear(1e-12), row.t_splits));
    // Recording a contact must leave the geometry as it was, even when the contact is only within
    // the tolerance and not exact.
    EXPECT_EQ(s.start, row.s_start);
    EXPECT_EQ(t.end, row.t_end);
  }
}

TEST(SplitSegmentTest, ContactsAppendToWhatTheListsHold) {
  // The lists start with both end parameters. The new 0.5 has to come after them, which shows that
  // the call neither clears nor sorts what is there.
  SplitSegment s{{-1, 0, 0}, {1, 0, 0}, {0.0, 1.0}};
  SplitSegment t{{0, -1, 0}, {0, 1, 0}, {0.0, 1.0}};
  s.AddIntersections(t);
  EXPECT_EQ(s.splits, (std::vector<double>{0.0, 1.0, 0.5}));
  EXPECT_EQ(t.splits, (std::vector<double>{0.0, 1.0, 0.5}));
}

}  // namespace
}  // namespace model::detail
