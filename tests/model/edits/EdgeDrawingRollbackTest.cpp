// Edits that draw several edges in turn fail late, after earlier edges were drawn: the model must be as before.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "topology/HealingTestSupport.h"

namespace model::test {
namespace edge_drawing_rollback_test {

// Two faces stacked on one square loop in z = 0: any edge drawn across them fails with overlapping interiors.
// Beside them lie the edges the edits work on, none touching the square.
struct StackedFaces {
  Model model = drawing::EmptyModel();
  Path crossing;  // from (0, 0, 0) to (4, 0, 0), through the square without meeting its edges at a vertex
  Path triangle;  // a closed triangle without a face, above the square
  Path below;     // an edge under the square, across it, whose sweep upward ends in it

  StackedFaces() {
    CommitEdit(model, "Write", [&](MutationWriter& writer) {
      WriteMesh(writer, Rectangle(2.5, -1, 3.5, 1), {{{0, 1, 2, 3}}, {{0, 1, 2, 3}}});
      crossing = WritePath(writer, {{0, 0, 0}, {4, 0, 0}}, false);
      triangle = WritePath(writer, {{5, 5, 2}, {6, 5, 2}, {5, 6, 2}}, true);
      below = WritePath(writer, {{3, -3, -1}, {3, 3, -1}}, false);
    });
  }

  Edge EdgeHandle(EntityId id) const { return Edge(model.GetState(), id); }
};

using DrawCall = std::function<std::expected<void, ModelError>(StackedFaces&, const Entities&, const ModelOperation&)>;

template <typename Result>
std::expected<void, ModelError> Outcome(const std::expected<Result, ModelError>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

TEST(EdgeDrawingRollbackTest, AFailureAfterEdgesWereDrawnLeavesTheModelAsItWas) {
  struct Case {
    std::string name;
    // The call's first drawing step on its own: it must succeed and write, so that the failure comes after it.
    DrawCall first_step;
    DrawCall edit;
  };
  const std::vector<Case> cases{
      {"making faces: the triangle is filled before the crossing edge",
       [](StackedFaces& f, const Entities& root, const ModelOperation& op) {
         const std::vector<Edge> edges{f.EdgeHandle(f.triangle.edges[0]), f.EdgeHandle(f.triangle.edges[1]),
                                       f.EdgeHandle(f.triangle.edges[2])};
         return Outcome(root.MakeFaces(op, edges));
       },
       [](StackedFaces& f, const Entities& root, const ModelOperation& op) {
         const std::vector<Edge> edges{f.EdgeHandle(f.triangle.edges[0]), f.EdgeHandle(f.triangle.edges[1]),
                                       f.EdgeHandle(f.triangle.edges[2]), f.EdgeHandle(f.crossing.edges[0])};
         return Outcome(root.MakeFaces(op, edges));
       }},
      {"extruding edges: the side edges come before the top edge across the square",
       [](StackedFaces&, const Entities& root, const ModelOperation& op) {
         return Outcome(root.AddEdge(op, {3, -3, -1}, {3, -3, 0}, std::nullopt, drawing::kNoFill));
       },
       [](StackedFaces& f, const Entities& root, const ModelOperation& op) {
         const std::vector<Edge> edges{f.EdgeHandle(f.below.edges[0])};
         return Outcome(root.ExtrudeEdges(op, edges, {0, 0, 1}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      StackedFaces f;
      const uint64_t records = f.model.GetState()->entities.Count();
      auto operation = f.model.BeginOperation("first step");
      ASSERT_TRUE(operation.has_value());
      const auto first = c.first_step(f, f.model.GetRootEntities(), *operation);
      ASSERT_TRUE(first.has_value()) << first.error().message;
      ASSERT_GT(f.model.GetState()->entities.Count(), records);
    }
    StackedFaces f;
    const StateSnapshot before = Snapshot(*f.model.GetState());
    auto operation = f.model.BeginOperation("edit");
    ASSERT_TRUE(operation.has_value());
    const auto result = c.edit(f, f.model.GetRootEntities(), *operation);
    if (result.has_value()) {
      ADD_FAILURE() << "the edit succeeded";
      continue;
    }
    EXPECT_EQ(result.error().message, "affected coplanar faces have overlapping interiors");
    EXPECT_EQ(FirstDifference(before, Snapshot(*f.model.GetState())), "");
    EXPECT_FALSE(operation->HasChanges());
  }
}

}  // namespace edge_drawing_rollback_test
}  // namespace model::test
