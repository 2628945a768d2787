// Tests of filling closed loops of existing edges with faces, and of dividing edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Face.h"

namespace model {
namespace face_finding_test {

using test::P3;
using test::drawing::CommitOutline;
using test::drawing::EdgeEnds;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;

// The root edge between the two points, in either direction.
Edge EdgeBetween(const Model& model, const P3& a, const P3& b) {
  // Ends are compared exactly, without a tolerance, so callers must pass the very coordinates the
  // edge was drawn with. Testing both orders frees them from knowing which way it was drawn.
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    const std::vector<P3> ends = EdgeEnds(edge);
    if ((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a)) return edge;
  }
  // This failure doesn't stop the test, and a value must still be returned, so the first root edge
  // stands in. The root must therefore hold at least one edge.
  ADD_FAILURE() << "no edge between the points";
  return model.GetRootEntities().GetEdges().front();
}

// A 2 by 2 square with no face, halved by the edge at x = 1.
Model HalvedSquare() {
  // The second outline runs between the middles of the bottom and top sides, which are split
  // there. Each half is then bounded by four edges, and the halves share the one at x = 1.
  Model model = EmptyModel();
  CommitOutline(model, test::Square(0, 0, 2), true);
  CommitOutline(model, {{1, 0, 0}, {1, 2, 0}}, false);
  return model;
}

// Lists the loop in order around the half: bottom, middle, top, left. The middle edge also borders
// the right half, whose other three edges are left out, so a search kept to this list can close
// just one loop.
std::vector<Edge> LeftHalfEdges(const Model& model) {
  return {EdgeBetween(model, {0, 0, 0}, {1, 0, 0}), EdgeBetween(model, {1, 0, 0}, {1, 2, 0}),
          EdgeBetween(model, {1, 2, 0}, {0, 2, 0}), EdgeBetween(model, {0, 2, 0}, {0, 0, 0})};
}

// Runs one edit in an operation of its own and hands back the edit's result, which must convert to
// bool as std::expected does. An empty list of faces counts as success and is committed too.
template <typename Call>
auto InOperation(Model& model, Call call) {
  auto operation = model.BeginOperation("edit");
  EXPECT_TRUE(operation.has_value());
  auto result = call(*operation);
  // A refused edit is not committed. Its error goes back to the caller, whose assertion can then
  // print the message.
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return result;
}

// The right half shares the middle edge but must stay empty, because its other three edges were
// not given.
TEST(FaceFindingTest, MakeFacesFillsOnlyLoopsOfTheGivenEdges) {
  Model model = HalvedSquare();
  const std::vector<Edge> left = LeftHalfEdges(model);
  auto made = InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().MakeFaces(op, left); });
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_EQ(made->size(), 1u);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  // The left half is 1 wide and 2 high, so its area is 2. The identity transform measures it in
  // the context's own units.
  EXPECT_NEAR(made->front().GetArea(cgmath::Affine3<double>{}), 2.0, 1e-12);
  test::ExpectValidModel(model);

  // The loop now carries a face, so the same call succeeds and makes nothing. A second face on the
  // same edges would show here.
  auto again =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().MakeFaces(op, left); });
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_TRUE(again->empty());
}

// Unlike MakeFaces, the search starts from one edge and may use edges it was not given. The middle
// edge borders both halves, which gives two faces.
TEST(FaceFindingTest, FindFacesFillsEveryLoopThroughTheEdge) {
  Model model = HalvedSquare();
  const Edge middle = EdgeBetween(model, {1, 0, 0}, {1, 2, 0});
  auto found =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().FindFaces(op, middle); });
  ASSERT_TRUE(found.has_value()) << found.error().message;
  EXPECT_EQ(found->size(), 2u);
  test::ExpectValidModel(model);

  // Both loops are filled by now, so repeating the search is a success with an empty list, not an
  // error.
  auto again =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().FindFaces(op, middle); });
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_TRUE(again->empty());
}

TEST(FaceFindingTest, EdgesOfAnotherModelAreRefusedBeforeAnythingIsDrawn) {
  Model model = HalvedSquare();
  Model other = HalvedSquare();
  // Four good edges that close a loop come before the foreign one. Code that filled loops before
  // checking the whole list would leave a face behind.
  std::vector<Edge> edges = LeftHalfEdges(model);
  edges.push_back(other.GetRootEntities().GetEdges().front());
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto operation = model.BeginOperation("edit");
  ASSERT_TRUE(operation.has_value());
  auto made = model.GetRootEntities().MakeFaces(*operation, edges);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), ModelError(ModelError::kInvalidEntity, "the edges must belong to this context"));
  // The last edge in the list is the one from the other model. FindFaces takes a single edge, so
  // its message is in the singular.
  auto found = model.GetRootEntities().FindFaces(*operation, edges.back());
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error(), ModelError(ModelError::kInvalidEntity, "the edge must belong to this context"));
  // Compared while the operation is still open, so even uncommitted changes would show.
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
}

// The operation belongs to another model and would be the wrong one for real work. Success shows
// that an empty list is answered before the operation matters.
TEST(FaceFindingTest, MakeFacesOfNothingNeedsNoOperation) {
  Model model = EmptyModel();
  Model other = EmptyModel();
  auto foreign_operation = other.BeginOperation("elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  auto made = model.GetRootEntities().MakeFaces(*foreign_operation, {});
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(made->empty());
}

TEST(EdgeDivisionTest, PiecesRunFromStartToEnd) {
  Model model = EmptyModel();
  const Edge edge = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}}, false).front();
  auto pieces =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().DivideEdge(op, edge, 4); });
  ASSERT_TRUE(pieces.has_value()) << pieces.error().message;
  ASSERT_EQ(pieces->size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // Quarters are exact in binary, so the ends can be compared without a tolerance. Piece 0 runs
    // from 0 to 0.25 and piece 3 from 0.75 to 1.
    EXPECT_EQ(EdgeEnds((*pieces)[i]), (std::vector<P3>{{0.25 * double(i), 0, 0}, {0.25 * double(i + 1), 0, 0}}));
  }
  test::ExpectValidModel(model);
}

TEST(EdgeDivisionTest, DividingAFaceBoundaryKeepsTheFaceAndFillsNothing) {
  Model model = EmptyModel();
  CommitOutline(model, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, kLineFill);
  const Edge edge = EdgeBetween(model, {0, 0, 0}, {1, 0, 0});
  auto pieces =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().DivideEdge(op, edge, 3); });
  ASSERT_TRUE(pieces.has_value()) << pieces.error().message;
  EXPECT_EQ(pieces->size(), 3u);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  // The triangle had three edges; one gave way to three pieces, so 3 - 1 + 3 = 5.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 5u);
  test::ExpectValidModel(model);

  // The same triangle drawn without a fill. Its edges still close a loop after the division, yet
  // dividing must not take that as a reason to make a face.
  Model open = EmptyModel();
  CommitOutline(open, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true);
  const Edge open_edge = EdgeBetween(open, {0, 0, 0}, {1, 0, 0});
  auto open_pieces =
      InOperation(open, [&](const ModelOperation& op) { return open.GetRootEntities().DivideEdge(op, open_edge, 2); });
  ASSERT_TRUE(open_pieces.has_value()) << open_pieces.error().message;
  EXPECT_TRUE(open.GetRootEntities().GetFaces().empty());
}

TEST(EdgeDivisionTest, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    double length;
    int segments;
    // When set, the edge is drawn in the second model while the division is asked of the first.
    bool foreign;
    int32_t code;
    std::string message;
  };
  // 1001 is the first count past the limit, and 1.5e-9 halved gives segments of 0.75e-9, which are
  // too short. The last case also has a bad count, 0, but expects the message about the context,
  // so ownership is checked before the count.
  const std::vector<Case> cases{
      {"one segment", 1, 1, false, 1, "an edge divides into two or more segments"},
      {"no segments", 1, 0, false, 1, "an edge divides into two or more segments"},
      {"negative", 1, -3, false, 1, "an edge divides into two or more segments"},
      {"too many", 1, 1001, false, 2, "an edge divides into at most 1000 segments"},
      {"too short", 1.5e-9, 2, false, 1, "the segments would be too short"},
      {"other model", 1, 0, true, 0, "the edge must belong to this context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    Model other = EmptyModel();
    Model& owner = c.foreign ? other : model;
    const Edge edge = CommitOutline(owner, {{0, 0, 0}, {c.length, 0, 0}}, false).front();
    // Taken after the edge is drawn, so that a later difference can come only from the division.
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("divide");
    ASSERT_TRUE(operation.has_value());
    auto pieces = model.GetRootEntities().DivideEdge(*operation, edge, c.segments);
    ASSERT_FALSE(pieces.has_value());
    EXPECT_EQ(pieces.error().code, c.code);
    EXPECT_EQ(pieces.error().message, c.message);
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

// Halving 3e-9 gives 1.5e-9 for each segment, which is accepted, while the 0.75e-9 of the refusal
// table is not. Together the two cases bracket the limit.
TEST(EdgeDivisionTest, SegmentsJustLongerThanTheToleranceAreAllowed) {
  Model model = EmptyModel();
  const Edge edge = CommitOutline(model, {{0, 0, 0}, {3e-9, 0, 0}}, false).front();
  auto pieces =
      InOperation(model, [&](const ModelOperation& op) { return model.GetRootEntities().DivideEdge(op, edge, 2); });
  ASSERT_TRUE(pieces.has_value()) << pieces.error().message;
  EXPECT_EQ(pieces->size(), 2u);
}

}  // namespace face_finding_test
}  // namespace model
