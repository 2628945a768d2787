// Tests of lines drawn across a face whose split leaves holes, and of the commit that refuses faces breaking the
// validator's hole rules and takes the operation back: every committed model saves and opens again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "edits/FaceDrawingSupport.h"
#include "model/Face.h"
#include "model/Vertex.h"

namespace model {
namespace polyline_face_holes_test {

using test::P3;
using test::drawing::Counts;
using test::drawing::CountsOf;
using test::drawing::DrawAndCommit;
using test::drawing::ExpectSavesAndReopens;
using test::drawing::FlatQuad;

// The points drawn on the quad after `before`, by one AddEdges call and by one AddEdge per segment: both commit
// the same sound model, which saves and opens again.
TEST(PolylineFaceHolesTest, APolylineSplittingAFaceIntoPartsMeetingAtAVertexGivesSoundHoles) {
  struct Case {
    std::string name;
    // Drawn and committed first, one segment per pair.
    std::vector<std::pair<P3, P3>> before;
    std::vector<P3> points;
  };
  const std::vector<Case> cases{
      {"a polyline from the end of a dangling edge",
       {{{-0.31311433054920551, -0.047009811269370601, 0}, {-0.17, 0.1, 0}}},
       {{-0.17, 0.1, 0},
        {-0.13, 0.06, 0},
        {-0.2, 0.2, 0},
        {-0.49958465672350438, 0.20806437910947523, 0},
        {-0.18581797084053242, 0.064628872597646034, 0},
        {-0.46093579168141935, 0.0020001440303609591, 0},
        {-0.31380894784288127, 0.16253060519060814, 0},
        {-0.057589121468237026, 0.29018637625582722, 0}}},
      // The last segment closes a triangle that meets the loops drawn before it at one vertex only: the face
      // around them takes one hole around each part, not one per region of the parts.
      {"a polyline whose loops meet at one vertex",
       {},
       {{-0.54147086579643833, 0.20326290009589434, 0},
        {-0.20392394800444158, -0.0020027370159242386, 0},
        {-0.11740967022450233, 0.067288447137582502, 0},
        {-0.37799416136265468, 0.045108414760362037, 0},
        {-0.15512356863446103, 0.17336128431323786, 0},
        {-0.4001379548334737, -0.04110792596362213, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Counts> counts;
    for (const bool per_segment : {false, true}) {
      SCOPED_TRACE(per_segment ? "one edge per segment" : "one call");
      Model model = FlatQuad();
      for (const auto& [start, end] : c.before) {
        ASSERT_TRUE(DrawAndCommit(model, {start, end}, true).has_value());
      }
      const auto committed = DrawAndCommit(model, c.points, per_segment);
      EXPECT_TRUE(committed.has_value()) << committed.error().message;
      counts.push_back(CountsOf(model));
      ExpectSavesAndReopens(model);
    }
    EXPECT_EQ(counts[0], counts[1]);
  }
}

// A closed shape drawn inside the quad from a point on its right side: the shape becomes a face, and the rest of the
// quad a face whose hole touches its outer loop at that point, by one call or one edge per segment.
TEST(PolylineFaceHolesTest, AShapeTouchingTheFacesSideAtAPointSplitsIt) {
  struct Case {
    std::string name;
    std::vector<P3> points;
  };
  const std::vector<Case> cases{
      {"a triangle", {{-0.1, 0.1, 0}, {-0.3, 0.05, 0}, {-0.3, 0.15, 0}, {-0.1, 0.1, 0}}},
      {"a diamond", {{-0.1, 0.1, 0}, {-0.2, 0.05, 0}, {-0.3, 0.1, 0}, {-0.2, 0.15, 0}, {-0.1, 0.1, 0}}},
      {"a triangle from a corner", {{-0.1, 0.25, 0}, {-0.3, 0.2, 0}, {-0.2, 0.1, 0}, {-0.1, 0.25, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Counts> counts;
    for (const bool per_segment : {false, true}) {
      SCOPED_TRACE(per_segment ? "one edge per segment" : "one call");
      Model model = FlatQuad();
      const auto committed = DrawAndCommit(model, c.points, per_segment);
      ASSERT_TRUE(committed.has_value()) << committed.error().message;
      const std::vector<Face> faces = model.GetRootEntities().GetFaces();
      ASSERT_EQ(faces.size(), 2u);
      double area = 0.0;
      size_t holes = 0;
      for (const Face& face : faces) {
        area += face.GetArea({});
        holes += face.GetLoops().size() - 1;
      }
      EXPECT_NEAR(area, 0.4 * 0.3, 1e-12) << "the two faces cover the quad";
      EXPECT_EQ(holes, 1u) << "the rest of the quad has the shape as its hole";
      counts.push_back(CountsOf(model));
      ExpectSavesAndReopens(model);
    }
    EXPECT_EQ(counts[0], counts[1]);
  }
}

// A corner of one hole moved into the other through the writer, past the checks of the edits: the commit refuses
// with the validator's message, and the model is as before and saves.
TEST(PolylineFaceHolesTest, ACommitWhoseHolesOverlapIsRefusedAndTakenBack) {
  Model model = FlatQuad();
  test::drawing::CommitOutline(model, {{-0.45, 0, 0}, {-0.35, 0, 0}, {-0.4, 0.1, 0}}, true);
  test::drawing::CommitOutline(model, {{-0.25, 0, 0}, {-0.15, 0, 0}, {-0.2, 0.1, 0}}, true);
  test::ExpectValidModel(model);
  const Counts before = CountsOf(model);
  const uint64_t revision = model.GetRevision();
  std::optional<EntityId> apex;
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
    if (cgmath::Distance(vertex.GetPosition(), P3{-0.2, 0.1, 0}) < 1e-12) apex = vertex.GetId();
  }
  ASSERT_TRUE(apex.has_value());

  auto operation = model.BeginOperation("move");
  ASSERT_TRUE(operation.has_value());
  {
    detail::MutationWriter writer(*model.GetState());
    writer.EditPosition(*apex) = P3{-0.4, 0.05, 0};
    writer.Finish();
  }
  const auto committed = operation->Commit();
  ASSERT_FALSE(committed.has_value());
  EXPECT_NE(committed.error().message.find("has overlapping or nested holes"), std::string::npos)
      << committed.error().message;
  EXPECT_EQ(CountsOf(model), before);
  EXPECT_EQ(model.GetRevision(), revision);
  bool apex_back = false;
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
    apex_back = apex_back || cgmath::Distance(vertex.GetPosition(), P3{-0.2, 0.1, 0}) < 1e-12;
  }
  EXPECT_TRUE(apex_back);
  // The refused operation has ended: the next one starts.
  EXPECT_TRUE(model.BeginOperation("next").has_value());
  ExpectSavesAndReopens(model);
}

}  // namespace polyline_face_holes_test
}  // namespace model
