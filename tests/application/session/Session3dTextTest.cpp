// 3D text through the session: placing it with the Paste tool, rebuilding every copy of it, and its preview, with the
// scripted viewport looking straight down.
#include <gtest/gtest.h>

#include "OverlayCommandsOf.h"
#include "application/actions/SessionAction.h"
#include "application/session/SessionFrame.h"
#include "application/text3d/Text3d.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"

namespace application::session_test {
namespace {

using P3 = cgmath::Point3<double>;

// All three characters enclose holes, one in o and two each in B and 8. Tests also compare it with
// the parameters read back from the placed definition.
const Text3dParameters kSign{.text = "oB8", .height = 0.5, .depth = 0.1, .upright = false, .font = ""};

// Sets the viewport size, then aims the camera at (3, 3, 0), so ground points can be clicked by
// their world coordinates and the viewport centre lies at x = 3, y = 3.
class Session3dTextTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    script.LookDownAt({3, 3, 0});
  }

  // Places the lettering with a click at `at` and returns the new instance.
  model::ComponentInstance Place(const Text3dParameters& parameters, const P3& at) {
    const document::TaskResult placing = session.Apply(Place3dTextAction{parameters});
    // The message is read on failure alone, because a successful result has no error to read.
    EXPECT_TRUE(placing.has_value()) << (placing ? "" : placing.error().message);
    EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste);
    script.ClickAt(at);
    EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
    return session.GetModel().GetRootEntities().GetInstances().back();
  }

  ViewportScript script{session};
};

TEST_F(Session3dTextTest, PlacingPutsAComponentWhereTheUserClicksInOneStep) {
  // Both counts below start from here: +1 and then +2 show that choosing the Paste tool adds no
  // step of its own.
  const uint64_t steps = session.GetModel().GetUndoCount();
  const model::ComponentInstance first = Place(kSign, {5, 5, 0});
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  EXPECT_EQ(session.GetModel().GetUndoName(), "3D Text");
  EXPECT_EQ(first.GetDefinition().GetName(), "3D Text");
  EXPECT_EQ(ReadText3dParameters(first.GetDefinition()), kSign);
  // Transforming the local origin gives the point where the instance sits. The click passes
  // through pixels, hence the tolerance.
  const P3 origin = first.GetTransformation().TransformPoint({});
  EXPECT_NEAR(origin.x, 5, 1e-6) << "the text frame's origin follows the pointer";
  EXPECT_NEAR(origin.y, 5, 1e-6);
  EXPECT_NEAR(origin.z, 0, 1e-6);

  const model::ComponentInstance second = Place(kSign, {1, 1, 0});
  // Equal parameters do not share a definition: the second placing makes its own, under a name
  // made unique.
  EXPECT_EQ(second.GetDefinition().GetName(), "3D Text (2)");
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 2);
}

TEST_F(Session3dTextTest, TextThatCannotBeBuiltLeavesTheToolAndModelAlone) {
  const uint64_t revision = session.GetModel().GetRevision();
  // A single space is not an empty string but has nothing to draw. The refusal comes from the
  // action itself, before the tool changes.
  EXPECT_EQ(session.Apply(Place3dTextAction{{.text = " ", .height = 1}}),
            std::unexpected(document::DocumentError{5, "3D text needs at least one visible character"}));
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  EXPECT_EQ(session.GetModel().GetRevision(), revision);
}

TEST_F(Session3dTextTest, EditingChangesEveryCopyInOneStep) {
  const model::ComponentInstance placed = Place(kSign, {0, 0, 0});
  ASSERT_TRUE(session
                  .RunEditTask([&](document::DocumentTask& task) -> document::TaskResult {
                    auto operation = task.model.BeginOperation("Copies");
                    // Two more instances of the same definition, at x = 3 and x = 6, make three
                    // with the placed one.
                    for (const double x : {3.0, 6.0}) {
                      if (!task.model.GetRootEntities().AddInstance(*operation, placed.GetDefinition(),
                                                                    cgmath::Affine3<double>::Translation({x, 0, 0}))) {
                        return std::unexpected(document::DocumentError{5, "instance"});
                      }
                    }
                    if (!operation->Commit()) return std::unexpected(document::DocumentError{5, "commit"});
                    return {};
                  })
                  .has_value());
  // Taken after the copies were committed, so it measures the edits alone.
  const uint64_t steps = session.GetModel().GetUndoCount();

  // The parts after the first slash come back in the message, joined by a space.
  const Text3dParameters missing{.text = "x", .height = 1, .depth = 0, .font = "system/Nonexistent/Regular"};
  EXPECT_EQ(session.Apply(Edit3dTextAction{placed, missing}),
            std::unexpected(document::DocumentError{
                5,
                "The font Nonexistent Regular isn't installed on this computer. Choose another font to edit the "
                "text."}));
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps);
  EXPECT_EQ(ReadText3dParameters(placed.GetDefinition()), kSign);

  // With depth 0 there are no side walls, and the letter is one stroke without a hole, so one face
  // is expected in total.
  const Text3dParameters changed{.text = "I", .height = 1, .depth = 0, .upright = true, .font = ""};
  ASSERT_TRUE(session.Apply(Edit3dTextAction{placed, changed}).has_value());
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Edit 3D Text");
  const std::vector<model::ComponentInstance> copies = session.GetModel().GetRootEntities().GetInstances();
  ASSERT_EQ(copies.size(), 3u);
  for (const model::ComponentInstance& copy : copies) {
    // The edit rewrites the shared definition in place; giving the edited instance a new one would
    // leave the other two with the old text.
    EXPECT_EQ(copy.GetDefinition(), placed.GetDefinition());
    EXPECT_EQ(copy.GetDefinition().GetEntities().GetFaces().size(), 1u) << "one upright stem";
  }
  EXPECT_EQ(ReadText3dParameters(placed.GetDefinition()), changed);

  // A default-made entity names no component, so the edit must be refused with a message.
  EXPECT_EQ(session.Apply(Edit3dTextAction{model::Entity{}, changed}),
            std::unexpected(document::DocumentError{5, "Select an editable 3D text component"}));
}

TEST_F(Session3dTextTest, ThePreviewDrawsTheOutlineOnTheGroundAtTheViewportCentre) {
  ASSERT_TRUE(session.Apply(SetDialogPreviewAction{Text3dPreview{.parameters = kSign}}).has_value());
  // Built separately in the text's own coordinates, to be compared with the drawn path after a
  // shift to the viewport centre.
  const std::vector<P3> outline = Build3dTextOutline(kSign).value();
  const SessionFrame frame = session.BuildFrame();
  bool found = false;
  for (const drawing::OverlayWorldPath& path :
       test::CommandsOf<drawing::OverlayWorldPath>(frame.viewport.working_marks)) {
    // Other working marks may be drawn too, so the outline is picked out by its number of points.
    if (path.points.size() != outline.size()) continue;
    found = true;
    for (size_t i = 0; i < outline.size(); ++i) {
      // The shift is the camera target from SetUp: an outline point at (0.2, 0) is expected at
      // (3.2, 3), with z unchanged on the ground.
      EXPECT_NEAR(path.points[i].x, outline[i].x + 3, 1e-9);
      EXPECT_NEAR(path.points[i].y, outline[i].y + 3, 1e-9);
      EXPECT_NEAR(path.points[i].z, outline[i].z, 1e-9);
    }
  }
  // Without this the test would pass with no matching path, as the comparisons above would never
  // run.
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace application::session_test
