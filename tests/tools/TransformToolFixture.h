// The transform tools driven the way the session drives them, over the tool scene seen from straight above: the
// view's query data catches up with the model after every event that committed a change.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "DrawingToolFixture.h"
#include "NavigationFixture.h"
#include "ToolScene.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "tools/Tool.h"

namespace tools::test {

class TransformToolFixture : public application::test::ToolSceneTest {
 protected:
  ToolResult Track(ToolResult result) {
    if (result && result->changes) {
      EXPECT_TRUE(view.RebuildQueries(scene.model).has_value());
    }
    return result;
  }
  ToolResult Move(Tool& tool, cgmath::Point2<float> pixel) {
    ToolContext context = Context();
    return Track(tool.OnPointerMove(context, 0, pixel));
  }
  ToolResult Down(Tool& tool, cgmath::Point2<float> pixel) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonDown(context, 0, pixel));
  }
  ToolResult Up(Tool& tool, cgmath::Point2<float> pixel) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonUp(context, 0, pixel));
  }
  // A pointer move to `pixel`, a press and a release there; the release's result.
  ToolResult Click(Tool& tool, cgmath::Point2<float> pixel) {
    Move(tool, pixel);
    const ToolResult pressed = Down(tool, pixel);
    EXPECT_TRUE(pressed.has_value()) << pressed.error().message;
    return Up(tool, pixel);
  }
  ToolResult Click(Tool& tool, const P3& point) { return Click(tool, Screen(point)); }
  ToolResult Press(Tool& tool, Key key, bool repeat = false) {
    ToolContext context = Context();
    ToolResult result = Track(tool.OnKeyDown(context, key, repeat, 0));
    ToolContext release = Context();
    EXPECT_TRUE(tool.OnKeyUp(release, key, 0).has_value());
    return result;
  }
  ToolResult Type(Tool& tool, std::string_view text) {
    ToolResult result = Unconsumed();
    for (const char c : text) {
      ToolContext context = Context();
      result = Track(tool.OnCharacter(context, static_cast<unsigned char>(c)));
    }
    return result;
  }
  // Enter, and the result of it.
  ToolResult Enter(Tool& tool) { return Press(tool, Key::kEnter); }

  model::Entities Root() const { return scene.model.GetRootEntities(); }
  std::vector<model::Group> Groups() const { return Root().GetGroups(); }
  V3 Placement(const model::Group& group) const { return group.GetTransformation().Translation(); }
};

}  // namespace tools::test
