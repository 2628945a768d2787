/*
 * Drives the session's context menu by right clicks in a scripted viewport and by the outliner's
 * menu action, checking the selection and the entries offered. The menu is read from the session's
 * presentation, where its serial tells one opening from the next. An open menu blocks further
 * clicks in the view, so an action has to close it before another click counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"
#include "tools/Selection.h"

namespace application::session_test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

// Root: the group "box" holding a square from (0, 0) to (2, 2), and a loose edge from (0, 5) to (4, 5).
std::vector<uint8_t> BoxProject() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // The group's contents live in this definition, which is filled first and then placed without an
  // offset, so the square has the same coordinates in the root.
  const model::ComponentDefinition box = builder.AddComponentDefinition("box");
  AddPolygonFace(builder, box.GetEntities(), {Square(0, 0, 2)});
  builder.AddGroup(root, "box", box, {}, std::nullopt, false);
  // Well clear of the square: a click at (2, 5) meets just this edge, and one at (8, 1) meets
  // neither.
  builder.AddEdge(root, builder.AddVertex(root, {0, 5, 0}), builder.AddVertex(root, {4, 5, 0}), std::nullopt, false,
                  false, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return std::move(*bytes);
}

class SessionContextMenuTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session.OpenSample(BoxProject(), "Box").has_value());
    // The load is finished before the camera is aimed, so the script works on the opened sample.
    FinishLoad();
    // The middle of the contents, which span 0 to 4 in x and 0 to 5 in y.
    script.LookDownAt({2, 2.5, 0});
  }

  // Sends real pointer events. Press and release share one pixel, which makes it a click and not a
  // drag.
  void RightClick(const cgmath::Point3<double>& point) {
    const cgmath::Point2<float> at = script.PixelOf(point);
    script.Move(at);
    script.Press(at, MouseButton::kRight);
    script.Release(at, MouseButton::kRight);
  }

  // Builds a new presentation on each call, so a result kept by a test does not follow later
  // changes.
  std::optional<ContextMenuPresentation> Menu() { return session.BuildPresentation().context_menu; }
  model::Group Box() { return session.GetModel().GetRootEntities().GetGroups().front(); }
  model::Edge LooseEdge() { return session.GetModel().GetRootEntities().GetEdges().front(); }

  ViewportScript script{session};
};

TEST_F(SessionContextMenuTest, ARightClickSelectsWhatItHitsAndOpensANewRequestEachTime) {
  RightClick({1, 1, 0});
  auto menu = Menu();
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(menu->serial, 1u);
  ASSERT_EQ(session.GetSelection().GetElements().size(), 1u);
  EXPECT_TRUE(session.GetSelection().Contains(Box()));
  EXPECT_EQ(menu->enter_label, "Edit Group");
  EXPECT_TRUE(menu->enter_path.has_value());
  EXPECT_TRUE(menu->can_hide);
  EXPECT_TRUE(menu->close_label.empty());

  // The open menu keeps the view's input: nothing else is picked until it closes.
  RightClick({2, 5, 0});
  EXPECT_EQ(Menu()->serial, 1u);
  ASSERT_TRUE(session.Apply(DismissContextMenuAction{}).has_value());
  EXPECT_FALSE(Menu().has_value());

  RightClick({2, 5, 0});
  menu = Menu();
  ASSERT_TRUE(menu.has_value());
  // The serial is 2 and not 3, since the click made while the menu was open did not count as a
  // request.
  EXPECT_EQ(menu->serial, 2u);
  EXPECT_TRUE(session.GetSelection().Contains(LooseEdge()));
  // An edge has no contents to enter, unlike the group.
  EXPECT_TRUE(menu->enter_label.empty());
}

TEST_F(SessionContextMenuTest, RightClickingASelectedElementKeepsTheSelectionAndEmptySpaceClearsIt) {
  ASSERT_TRUE(session.GetSelection().Add(Box()).has_value());
  ASSERT_TRUE(session.GetSelection().Add(LooseEdge()).has_value());
  RightClick({1, 1, 0});
  EXPECT_EQ(session.GetSelection().GetElements().size(), 2u);
  EXPECT_TRUE(Menu()->enter_label.empty()) << "two elements give no edit entry";
  ASSERT_TRUE(session.Apply(DismissContextMenuAction{}).has_value());

  // Past the end of the edge at x = 4, so nothing is hit; the menu opens all the same, with
  // nothing to hide.
  RightClick({8, 1, 0});
  EXPECT_TRUE(Menu().has_value());
  EXPECT_TRUE(session.GetSelection().GetElements().empty());
  EXPECT_FALSE(Menu()->can_hide);
}

TEST_F(SessionContextMenuTest, EditGroupEntersTheGroupWhereTheMenuOffersToCloseIt) {
  RightClick({1, 1, 0});
  ASSERT_TRUE(Menu().has_value() && Menu()->enter_path.has_value());
  ASSERT_TRUE(session.Apply(EnterContextAction{*Menu()->enter_path}).has_value());
  EXPECT_FALSE(Menu().has_value()) << "any session action closes the menu";
  EXPECT_EQ(session.BuildPresentation().edit_path_label, "Model / box");

  // The same point as before, but with the group entered the click picks the square's own geometry
  // and not the group.
  RightClick({1, 1, 0});
  ASSERT_TRUE(Menu().has_value());
  EXPECT_EQ(Menu()->close_label, "Close Group");
  EXPECT_FALSE(session.GetSelection().GetElements().empty()) << "the face and its surface";
}

TEST_F(SessionContextMenuTest, AnOutlinerMenuSelectsItsItemUnlessSelectedAndOpensAtTheGivenPoint) {
  const model::InstancePath box_path = *model::InstancePath::Root(session.GetModel())->Append(Box());
  // Selected first, so the count of 1 below shows that the menu's item replaced it.
  ASSERT_TRUE(session.GetSelection().Add(LooseEdge()).has_value());
  ASSERT_TRUE(session.Apply(OpenOutlinerMenuAction{.item = box_path, .position = {30, 40}}).has_value());
  auto menu = Menu();
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(menu->serial, 1u);
  EXPECT_EQ(menu->position, (cgmath::Point2<float>{30, 40}));
  ASSERT_EQ(session.GetSelection().GetElements().size(), 1u);
  EXPECT_TRUE(session.GetSelection().Contains(Box()));
  EXPECT_EQ(menu->enter_label, "Edit Group");

  // An item already selected keeps the selection as it is, with whatever else was selected beside it.
  ASSERT_TRUE(session.GetSelection().Add(LooseEdge()).has_value());
  // The first menu was not dismissed: unlike a click in the view, this action opens a new menu
  // over an open one.
  ASSERT_TRUE(session.Apply(OpenOutlinerMenuAction{.item = box_path, .position = {5, 6}}).has_value());
  EXPECT_EQ(Menu()->serial, 2u);
  EXPECT_EQ(session.GetSelection().GetElements().size(), 2u);

  // A path the model no longer resolves fails and opens no menu.
  ASSERT_TRUE(session.Apply(DeleteSelectionAction{}).has_value());
  EXPECT_FALSE(session.Apply(OpenOutlinerMenuAction{.item = box_path, .position = {5, 6}}).has_value());
  EXPECT_FALSE(Menu().has_value());
}

}  // namespace
}  // namespace application::session_test
