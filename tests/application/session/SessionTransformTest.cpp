// The move tool and the paste placement reached from their keys in a session, with the scripted viewport looking
// straight down.
#include <gtest/gtest.h>

#include "application/actions/SessionAction.h"
#include "application/input/ViewportEvent.h"
#include "application/presentation/PresentationState.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"

namespace application::session_test {
namespace {

using P3 = cgmath::Point3<double>;

// Gives the tests an empty model seen from straight above (3, 3, 0). Shapes are drawn through the
// tools' own keys, so the points come from pixels and the checks on them allow a small tolerance.
class SessionTransformTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    script.LookDownAt({3, 3, 0});
  }

  // A rectangle drawn with the rectangle tool from `from` to `to`.
  void DrawRectangle(const P3& from, const P3& to) {
    script.Key(InputKey::kR);
    script.ClickAt(from);
    script.ClickAt(to);
    // Space goes back to the Select tool, so the clicks and keys a test sends next do not start
    // another rectangle.
    script.Key(InputKey::kSpace);
  }

  // Returns a fresh list on each call. The paste tests rely on its order and take the last face as
  // the pasted one.
  std::vector<model::Face> Faces() { return session.GetModel().GetRootEntities().GetFaces(); }

  ViewportScript script{session};
};

TEST_F(SessionTransformTest, KeyMMovesAnUnselectedFaceBetweenTwoSnappedClicks) {
  DrawRectangle({0, 0, 0}, {2, 1, 0});
  ASSERT_EQ(Faces().size(), 1u);
  // With nothing selected, the Move tool has to take the face under the first click.
  session.GetSelection().Clear();

  script.Key(InputKey::kM);
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kMove);
  script.ClickAt({1, 0.5, 0});
  // The pointer goes from (1, 0.5) to (3, 2.5), which is about 2.83 metres, but only its direction
  // counts once a length is typed. Two metres along the diagonal are 2 / sqrt(2) = 1.414 on each
  // axis, so the corner at (0, 0) ends there.
  script.Move(script.PixelOf({3, 2.5, 0}));
  script.Type(U"2m");
  script.Key(InputKey::kEnter);
  ASSERT_EQ(Faces().size(), 1u);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Move");
  const auto bounds = Faces().front().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  // Two metres along the pointer's direction from the press, a diagonal of (1, 1).
  EXPECT_NEAR(bounds->min.x, std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(bounds->min.y, std::sqrt(2.0), 1e-3);
  EXPECT_TRUE(session.GetSelection().GetElements().empty()) << "the face was picked, not selected";
}

// Each test starts in the middle of a placement: the face has been copied, the selection is empty,
// the pointer is at (4, 4, 0) and the Paste tool waits for its click.
class SessionPasteTest : public SessionTransformTest {
 protected:
  void SetUp() override {
    SessionTransformTest::SetUp();
    // A face whose box starts at (1, 2, 3), and an edge with an end at (5, 5, 0) to snap to.
    ASSERT_TRUE(session
                    .RunEditTask([](document::DocumentTask& task) -> document::TaskResult {
                      auto operation = task.model.BeginOperation("Shapes");
                      const model::Entities root = task.model.GetRootEntities();
                      const P3 corners[] = {{1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {1, 3, 3}};
                      for (int i = 0; i < 4; ++i) {
                        // The remainder closes the loop: for i = 3 the edge runs from the last
                        // corner back to corner 0. The outline is complete only then, and the
                        // single face counted below comes from it.
                        if (!root.AddEdge(*operation, corners[i], corners[(i + 1) % 4], std::nullopt,
                                          model::FaceFill{.fill = true})) {
                          return std::unexpected(document::DocumentError{5, "edge"});
                        }
                      }
                      if (!root.AddEdge(*operation, {5, 5, 0}, {7, 5, 0}, std::nullopt, {})) {
                        return std::unexpected(document::DocumentError{5, "edge"});
                      }
                      // Failures leave the lambda as task errors because the ASSERT macros cannot
                      // return from a function with a result. The assertion around the task then
                      // reports them.
                      if (!operation->Commit()) return std::unexpected(document::DocumentError{5, "commit"});
                      return {};
                    })
                    .has_value());
    ASSERT_EQ(Faces().size(), 1u);
    ASSERT_TRUE(session.GetSelection().Add(Faces().front()).has_value());
    script.Key(InputKey::kC, kModifierCtrl);
    // The selection is cleared after the copy, so what is selected after the paste can only come
    // from the paste itself.
    session.GetSelection().Clear();
    script.Move(script.PixelOf({4, 4, 0}));
    script.Key(InputKey::kV, kModifierCtrl);
  }
};

TEST_F(SessionPasteTest, CtrlVPlacesTheCopyWithItsLowestCornerOnTheClickedPoint) {
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste);
  EXPECT_EQ(session.BuildPresentation().tool_heading, "Paste: Click to place.");
  // The click snaps to the end of the lone edge, so the point is exactly (5, 5, 0) and not a
  // rounded pixel position. That is why the bounds can be checked to 1e-9.
  script.ClickAt({5, 5, 0});

  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Paste");
  const auto faces = Faces();
  ASSERT_EQ(faces.size(), 2u);
  const auto pasted = faces.back().GetBounds();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_NEAR(pasted->min.x, 5, 1e-9);
  EXPECT_NEAR(pasted->min.y, 5, 1e-9);
  EXPECT_NEAR(pasted->min.z, 0, 1e-9) << "translated by (4, 3, -3)";
  const auto& selected = session.GetSelection().GetElements();
  // Five elements are the pasted face and its four edges. Neither the original nor the edge that
  // was snapped to is among them.
  EXPECT_EQ(selected.size(), 5u) << "the new face and its edges alone";
  EXPECT_TRUE(session.GetSelection().Contains(faces.back()));
}

TEST_F(SessionPasteTest, AnUndoDuringThePlacementEndsIt) {
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste);
  // The last step is the one that made the shapes, so this undo removes the copied face while its
  // placement is still running.
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  session.Update(kViewportWidth, kViewportHeight, 1.0f);
  script.Move(script.PixelOf({5, 5, 0}));
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  // With the Select tool active again, this click only picks. Had the placement survived, it would
  // have pasted a face here.
  script.ClickAt({5, 5, 0});
  EXPECT_TRUE(Faces().empty()) << "the undo took the face away and nothing was pasted";
}

// A pasted copy does not merge with what it lands on: a line across a copy lying half over its original must not
// erase either face.
TEST_F(SessionTransformTest, ALineAcrossACopyPastedHalfOverItsOriginalKeepsBothFaces) {
  DrawRectangle({0, 0, 0}, {2, 1, 0});
  ASSERT_EQ(Faces().size(), 1u);
  session.GetSelection().Clear();
  ASSERT_TRUE(session.GetSelection().Add(Faces().front()).has_value());
  script.Key(InputKey::kC, kModifierCtrl);
  session.GetSelection().Clear();
  script.Move(script.PixelOf({1, -0.5, 0}));
  script.Key(InputKey::kV, kModifierCtrl);
  // The lowest corner of the copy is (0, 0, 0), so it lands at x from 1 to 3 and shares the strip
  // from 1 to 2 with the original.
  script.ClickAt({1, 0, 0});  // on the bottom edge, half way along
  ASSERT_EQ(session.GetModel().GetUndoName(), "Paste");
  ASSERT_EQ(Faces().size(), 2u);
  const auto pasted = Faces().back().GetBounds();
  ASSERT_TRUE(pasted.has_value());
  ASSERT_NEAR(pasted->min.x, 1, 1e-3);
  ASSERT_NEAR(pasted->min.y, 0, 1e-3);

  script.Key(InputKey::kL);
  // The line at x = 1.5 runs through the shared strip and beyond both faces at either end, so it
  // crosses the two of them at once.
  script.ClickAt({1.5, -1, 0});
  script.ClickAt({1.5, 2, 0});
  script.Key(InputKey::kEscape);

  EXPECT_EQ(session.GetModel().GetUndoName(), "Paste") << "the line failed and changed nothing";
  // Each face is 2 by 1, so two untouched faces add up to 4, with the shared strip counted twice.
  // Faces merged into one outline would give only 3.
  double area = 0;
  for (const model::Face& face : Faces()) area += face.GetArea(cgmath::Affine3<double>());
  EXPECT_EQ(Faces().size(), 2u);
  EXPECT_NEAR(area, 4, 1e-5);
}

}  // namespace
}  // namespace application::session_test
