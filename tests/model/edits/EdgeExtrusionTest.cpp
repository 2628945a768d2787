// Tests of sweeping edges along a vector into side faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Face.h"

namespace model {
namespace edge_extrusion_test {

using test::P3;
using test::V3;
using test::drawing::CommitOutline;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;

std::expected<std::vector<Face>, ModelError> Extrude(Model& model, const std::vector<Edge>& edges, const V3& offset) {
  auto operation = model.BeginOperation("extrude");
  EXPECT_TRUE(operation.has_value());
  auto made = model.GetRootEntities().ExtrudeEdges(*operation, edges, offset);
  // Only a successful sweep is committed. After a refusal the operation goes out of scope
  // uncommitted and the error is passed to the caller.
  if (made) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return made;
}

// Sorting makes the areas comparable by position, whatever order the faces were reported in.
std::vector<double> AreasOf(const std::vector<Face>& faces) {
  std::vector<double> areas;
  for (const Face& face : faces) areas.push_back(face.GetArea(cgmath::Affine3<double>{}));
  std::ranges::sort(areas);
  return areas;
}

TEST(EdgeExtrusionTest, OneEdgeSweepsIntoOneSideFace) {
  Model model = EmptyModel();
  const std::vector<Edge> edges = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}}, false);
  auto made = Extrude(model, edges, {0, 0, 1});
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_EQ(made->size(), 1u);
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
  // The four edges are the bottom, the top and two uprights.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
  EXPECT_NEAR(made->front().GetArea(cgmath::Affine3<double>{}), 1.0, 1e-12);
  const std::optional<V3> normal = made->front().GetNormal();
  ASSERT_TRUE(normal.has_value());
  // Either orientation of the face is accepted, so only the size of the y component is checked.
  EXPECT_NEAR(std::abs(normal->y), 1.0, 1e-12);
  test::ExpectValidModel(model);
}

// Side faces come from every edge; the loop of the top edges stays open.
TEST(EdgeExtrusionTest, OutlinesGetSideFacesAndNoCap) {
  struct Case {
    std::string name;
    std::vector<P3> points;
    bool closed;
    V3 offset;
    size_t faces;
    size_t edges;
  };
  // An open chain of n edges has n + 1 corners, so it ends with n bottom, n top and n + 1 upright
  // edges: 3 + 3 + 4 = 10. In a closed outline the corners equal the edges, which gives 4 + 4 + 4
  // = 12.
  const std::vector<Case> cases{
      {"open chain", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false, {0, 0, 2}, 3, 10},
      {"closed square", test::Square(0, 0, 1), true, {0, 0, 1}, 4, 12},
      {"slanted sweep of a square", test::Square(0, 0, 1), true, {0.5, 0.25, 1}, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    const std::vector<Edge> edges = CommitOutline(model, c.points, c.closed);
    auto made = Extrude(model, edges, c.offset);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_EQ(made->size(), c.faces);
    // The model holds no faces beyond the reported ones, so neither the closed bottom loop nor the
    // top loop was filled.
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), c.faces);
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), c.edges);
    for (const Face& face : *made) {
      const std::optional<V3> normal = face.GetNormal();
      ASSERT_TRUE(normal.has_value());
      // Each side face contains the sweep direction, so its normal is perpendicular to the offset.
      // This holds for the slanted sweep too, where the faces are not upright.
      EXPECT_NEAR(cgmath::Dot(*normal, c.offset), 0.0, 1e-12);
    }
    test::ExpectValidModel(model);
  }
}

TEST(EdgeExtrusionTest, RefusalsChangeNothing) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The values pick the edges passed in: none, a chain of two, that chain plus an edge parallel to
  // the offset, or that chain plus an edge of another model.
  enum class Given { kNothing, kChain, kChainThenUpright, kForeign };
  struct Case {
    std::string name;
    Given given;
    V3 offset;
    bool in_operation;
    int32_t code;
    std::string message;
  };
  // The first case breaks two rules at once and fixes their order: missing edges are reported
  // before a zero offset. An offset of 5e-10 is refused as zero, and infinite or NaN components
  // get the same message.
  const std::vector<Case> cases{
      {"no edges, zero offset", Given::kNothing, {0, 0, 0}, true, 1, "extruding requires at least one edge"},
      {"short offset", Given::kChain, {0, 0, 5e-10}, true, 1, "the extrusion distance must not be zero"},
      {"infinite offset", Given::kChain, {0, kInfinity, 1}, true, 1, "the extrusion distance must not be zero"},
      {"offset not a number", Given::kChain, {0, 0, std::nan("")}, true, 1, "the extrusion distance must not be zero"},
      {"an edge along the offset", Given::kChainThenUpright, {0, 0, 3}, true, 1, "the extrusion runs along an edge"},
      {"edge of another model", Given::kForeign, {0, 0, 1}, true, 0, "the edges must belong to this context"},
      {"no operation",
       Given::kChain,
       {0, 0, 1},
       false,
       4,
       "edge insertion requires the active operation for this model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    Model other = EmptyModel();
    std::vector<Edge> edges;
    if (c.given != Given::kNothing) edges = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    // The upright continues from the chain's last corner along z. Swept along z it would cover no
    // area, so the whole call is refused although the other two edges could be swept.
    if (c.given == Given::kChainThenUpright) {
      const std::vector<Edge> upright = CommitOutline(model, {{1, 1, 0}, {1, 1, 1}}, false);
      edges.insert(edges.end(), upright.begin(), upright.end());
    }
    // The foreign edge comes last, after valid ones, so checking only the first edge would not be
    // enough to refuse it.
    if (c.given == Given::kForeign) edges.push_back(CommitOutline(other, {{0, 0, 0}, {0, 1, 0}}, false).front());
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    // For the case without an operation, one is opened on the other model. The call still gets a
    // real operation to pass, while this model has none active.
    auto operation = (c.in_operation ? model : other).BeginOperation("extrude");
    ASSERT_TRUE(operation.has_value());
    auto made = model.GetRootEntities().ExtrudeEdges(*operation, edges, c.offset);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().code, c.code);
    EXPECT_EQ(made.error().message, c.message);
    // This refusal also names its cause: the upright edge, which was appended last, and context 0,
    // the root context.
    if (c.given == Given::kChainThenUpright) {
      EXPECT_EQ(made.error().entity_ids, std::vector<uint64_t>{edges.back().GetId().GetValue()});
      EXPECT_EQ(made.error().context_ids, std::vector<uint64_t>{0});
    }
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

TEST(EdgeExtrusionTest, TheTopEdgeMergesWithAnEdgeAlreadyThere) {
  Model model = EmptyModel();
  const std::vector<Edge> bottom = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}}, false);
  // The edge at the top is drawn from x = 1 to 0, opposite to the direction in which the swept
  // edge arrives, so the merge must not depend on direction.
  const Edge top = CommitOutline(model, {{1, 0, 1}, {0, 0, 1}}, false).front();
  auto made = Extrude(model, bottom, {0, 0, 1});
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_EQ(made->size(), 1u);
  // Without the merge there would be five edges. The older handle must also stay valid and now
  // border the side face.
  EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
  ASSERT_TRUE(top.IsValid());
  EXPECT_EQ(top.GetFaces().size(), 1u);
  test::ExpectValidModel(model);
}

// The top edge cuts a face it crosses in two; both pieces are new faces beside the side face.
TEST(EdgeExtrusionTest, FacesTheNewEdgesSplitAreAmongTheNewFaces) {
  Model model = EmptyModel();
  // The filled rectangle lies at z = 1, is 0.5 wide and 2 long, and has an area of 1. The swept
  // edge arrives along y = 0 and cuts it into halves of 0.5 each.
  CommitOutline(model, {{0.25, -1, 1}, {0.75, -1, 1}, {0.75, 1, 1}, {0.25, 1, 1}}, true, kLineFill);
  const std::vector<Edge> bottom = CommitOutline(model, {{0, 0, 0}, {1, 0, 0}}, false);
  auto made = Extrude(model, bottom, {0, 0, 1});
  ASSERT_TRUE(made.has_value()) << made.error().message;
  // Three faces in the whole model, the same number as reported, means that the uncut rectangle
  // does not remain beside its halves.
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 3u);
  const std::vector<double> areas = AreasOf(*made);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_NEAR(areas[0], 0.5, 1e-12);
  EXPECT_NEAR(areas[1], 0.5, 1e-12);
  EXPECT_NEAR(areas[2], 1.0, 1e-12);
  test::ExpectValidModel(model);
}

}  // namespace edge_extrusion_test
}  // namespace model
