// Tests of the side faces built between two consecutive sweep sections.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "solids/detail/SweepPlan.h"

namespace model {
namespace sweep_side_faces_test {

using detail::AppendSweepSideFaces;
using detail::PolygonSet;
using test::P3;

// Feeds pairs of sections, each a set of rings with matching corners, to AppendSweepSideFaces and
// checks the faces it adds. The first test goes through a table of these cases and compares either
// the corner count of each face or the error. The second pins the exact corners and the order of
// the faces for a section with two rings, and the last checks the polygon validation by itself.
struct SideFaceCase {
  const char* name;
  PolygonSet earlier;
  PolygonSet later;
  std::vector<size_t> corner_counts;  // per face made, in order
  std::optional<std::string> error;
};

PolygonSet Square(double z) {
  return {{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}};
}

TEST(SweepSideFaces, MakesOneFacePerEdgeUnlessItCollapsesOrFolds) {
  // A side face runs along an edge of the earlier section and back along the later one, and
  // corners that coincide merge. With corner 0 fixed, edges 0 and 3 lose a corner each, hence {3,
  // 4, 4, 3}; with corners 0 and 1 fixed, edge 0 has no area and drops out. In the folded case
  // edge 0 gives (0,0,0), (1,0,0), (0,0,1), (1,0,1), whose sides cross at (0.5, 0, 0.5).
  const std::vector<SideFaceCase> cases = {
      {"a moved square gives four quadrilaterals", Square(0), Square(1), {4, 4, 4, 4}, std::nullopt},
      {"a corner that stays put gives triangles on both its edges",
       Square(0),
       {{{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
       {3, 4, 4, 3},
       std::nullopt},
      {"an edge whose ends both stay gives nothing",
       Square(0),
       {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}},
       {3, 4, 3},
       std::nullopt},
      {"an edge moved along itself gives nothing, the other edges a face each",
       {{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}}},
       {{{0.5, 0, 0}, {1.5, 0, 0}, {1, 1, 0}}},
       {4, 4},
       std::nullopt},
      {"an edge turned over gives a folded face",
       {{{0, 0, 0}, {1, 0, 0}, {1, 1, 5}}},
       {{{1, 0, 1}, {0, 0, 1}, {1, 1, 6}}},
       {},
       "Sweep would produce a folded side face."},
      {"corners 1e-8 apart are distinct",
       Square(0),
       {{{0, 0, 1e-8}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
       {4, 4, 4, 4},
       std::nullopt},
  };
  for (const SideFaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PolygonSet> faces;
    auto result = AppendSweepSideFaces(c.earlier, c.later, faces);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message, *c.error);
      EXPECT_EQ(result.error().code, ModelError::kGeometry);
      // After a refusal the contents of `faces` are left unchecked.
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message;
    std::vector<size_t> counts;
    for (const PolygonSet& face : faces) {
      ASSERT_EQ(face.size(), 1u);
      counts.push_back(face.front().size());
    }
    // Comparing whole lists checks the number of faces and their order as well as their corners.
    EXPECT_EQ(counts, c.corner_counts);
  }
}

TEST(SweepSideFaces, FollowsTheRingsInOrderFromEdgeZeroToTheClosingEdge) {
  const PolygonSet earlier = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}}};
  PolygonSet later = earlier;
  for (auto& ring : later) {
    for (P3& p : ring) p.z = 1;
  }
  std::vector<PolygonSet> faces;
  ASSERT_TRUE(AppendSweepSideFaces(earlier, later, faces).has_value());
  // Four outer edges and three inner ones make seven: faces 0 to 3 follow the first ring, 4 to 6
  // the second. Indices 3 and 6 are therefore the closing edges, from the last corner back to the
  // first.
  ASSERT_EQ(faces.size(), 7u);
  EXPECT_EQ(faces[0].front(), (std::vector<P3>{{0, 0, 0}, {4, 0, 0}, {4, 0, 1}, {0, 0, 1}}));
  EXPECT_EQ(faces[3].front(), (std::vector<P3>{{0, 4, 0}, {0, 0, 0}, {0, 0, 1}, {0, 4, 1}}));
  EXPECT_EQ(faces[6].front(), (std::vector<P3>{{2, 2, 0}, {1, 1, 0}, {1, 1, 1}, {2, 2, 1}}));
}

TEST(SweepSideFaces, ValidationSpeaksOfTheSweep) {
  // Three corners on one line enclose no area; the triangle below has as many corners and passes.
  auto degenerate = detail::ValidateSweepPolygon({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
  ASSERT_FALSE(degenerate.has_value());
  EXPECT_EQ(degenerate.error().message, "Sweep produces a degenerate polygon");
  EXPECT_TRUE(detail::ValidateSweepPolygon({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}).has_value());
}

}  // namespace sweep_side_faces_test
}  // namespace model
