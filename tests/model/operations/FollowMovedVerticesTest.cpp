// Tests of leader texts and dimensions that follow moved vertices.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "AnnotationTestSupport.h"
#include "operations/detail/FollowMovedVertices.h"

namespace model {
namespace {

using detail::VertexMove;
using test::P3;
using test::V3;

class FollowMovedVerticesTest : public testing::Test {
 protected:
  // Runs the follow-up in the root context inside one committed operation.
  void Follow(std::vector<VertexMove> moves, const std::set<EntityId>& skip = {}) {
    test::CommitEdit(f_.model, "Move", [&](detail::MutationWriter& writer) {
      detail::FollowMovedVertices(writer, f_.State(), f_.root.GetContext(), std::move(moves), skip);
    });
    test::ExpectValidModel(f_.model);
  }

  // The root's annotations and their records, to show that nothing moved.
  std::vector<detail::EntityRecord> AnnotationRecords() {
    std::vector<detail::EntityRecord> records;
    for (const EntityId id : f_.State().contexts[0].annotations) records.push_back(f_.State().entities[id]);
    return records;
  }

  test::AnnotatedModel f_ = test::MakeAnnotatedModel();
};

TEST_F(FollowMovedVerticesTest, LeaderTextFollowsItsPoint) {
  struct Row {
    const char* name;
    P3 vertex;
    bool follows;
  };
  const std::vector<Row> rows = {
      {"exactly on the point", {1, 2, 3}, true},
      {"5e-10 away", {1 + 5e-10, 2, 3}, true},
      {"2e-9 away", {1 + 2e-9, 2, 3}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    f_ = test::MakeAnnotatedModel();
    Follow({{row.vertex, row.vertex + V3{1, 0, 0}}});
    EXPECT_EQ(f_.leader.GetPoint(), (row.follows ? row.vertex + V3{1, 0, 0} : P3{1, 2, 3}));
    EXPECT_EQ(f_.leader.GetLeader(), (V3{0, 0, 1}));
  }
}

TEST_F(FollowMovedVerticesTest, ScreenTextsSectionPlanesAndStillVerticesStay) {
  const std::vector<detail::EntityRecord> before = AnnotationRecords();
  Follow({
      {{0, 0, 0}, {0, 0, 0}},  // no move, though the dimension starts here
      {{0, 0, 1}, {5, 5, 5}},  // the first section plane's point
  });
  // The screen text's point is the origin, which did not move either way.
  EXPECT_EQ(AnnotationRecords(), before);
  Follow({{{0, 0, 0}, {0, 0, -1}}});
  EXPECT_EQ(f_.screen.GetPoint(), (P3{0, 0, 0}));
  EXPECT_EQ(f_.dimension.GetStart(), (P3{0, 0, -1}));
}

TEST_F(FollowMovedVerticesTest, DimensionEndsFollowAndOffsetTurns) {
  Follow({{{2, 0, 0}, {2, 2, 0}}});
  EXPECT_EQ(f_.dimension.GetStart(), (P3{0, 0, 0}));
  EXPECT_EQ(f_.dimension.GetEnd(), (P3{2, 2, 0}));
  EXPECT_EQ(f_.dimension.GetOffset(), (V3{-0.5, 0.5, 0}));
  // Both ends in one call, among moves given in falling x and one from nowhere.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Follow({{{9, 9, 9}, {9, 9, 8}},
          {{nan, 0, 0}, {0, 0, 0}},
          {{2, 2, 0}, {2, 2, 1}},
          {{0, 0, 0}, {0, 0, 1}},
          {{-3, 0, 0}, {0, 0, 0}}});
  EXPECT_EQ(f_.dimension.GetStart(), (P3{0, 0, 1}));
  EXPECT_EQ(f_.dimension.GetEnd(), (P3{2, 2, 1}));
}

TEST_F(FollowMovedVerticesTest, CollapsingDimensionStaysAsItWas) {
  const std::vector<detail::EntityRecord> before = AnnotationRecords();
  Follow({{{2, 0, 0}, {5e-10, 0, 0}}});
  EXPECT_EQ(AnnotationRecords(), before);
}

TEST_F(FollowMovedVerticesTest, SkippedAnnotationsStay) {
  Follow({{{1, 2, 3}, {0, 0, 0}}, {{0, 0, 0}, {1, 1, 1}}}, {f_.leader.GetId(), f_.dimension.GetId()});
  EXPECT_EQ(f_.leader.GetPoint(), (P3{1, 2, 3}));
  EXPECT_EQ(f_.dimension.GetStart(), (P3{0, 0, 0}));
}

TEST_F(FollowMovedVerticesTest, UndoPutsThemBack) {
  const std::vector<detail::EntityRecord> before = AnnotationRecords();
  Follow({{{1, 2, 3}, {7, 7, 7}}, {{0, 0, 0}, {0, 5, 0}}});
  ASSERT_NE(AnnotationRecords(), before);
  ASSERT_TRUE(f_.model.Undo().has_value());
  EXPECT_EQ(AnnotationRecords(), before);
}

}  // namespace
}  // namespace model
