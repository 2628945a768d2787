// A model drawn into by the drawing tools, a view looking down on its ground at an angle, and helpers that drive a
// tool with pointer, key and character events the way the session does: the view's query data catches up with the
// model after every event that committed a change.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ToolContextFixture.h"
#include "drawing/OverlayCommand.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/EditContext.h"
#include "tools/Tool.h"
#include "viewport/View.h"

namespace tools::test {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

class DrawingToolFixture : public testing::Test {
 protected:
  // Builds the model from `fill` (empty by default), with metres as the length unit.
  template <typename Fill>
  void BuildModel(Fill&& fill) {
    model::ModelBuilder builder;
    fill(builder);
    auto built = builder.Build();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    model.emplace(std::move(*built));
    root.emplace(*model::InstancePath::Root(*model));
    edit_context.emplace(*root);
    view.GetCamera() = camera::Camera::MakeCamera({6, -9, 10}, {2, 2, 0}, {0, 0, 1}, true, 45);
    view.SetViewportSize({600, 600}, {600, 600}, 1);
    ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  }

  void SetUp() override {
    BuildModel([](model::ModelBuilder&) {});
  }

  ToolContext Context() { return {view, ToolDocument{*model, edit_context->selection, *edit_context, *root}}; }

  cgmath::Point2<float> Screen(const P3& point) {
    const auto pixel = view.ProjectPoint(point);
    EXPECT_TRUE(pixel.has_value());
    return pixel.value_or(cgmath::Point2<float>{});
  }

  // What the session does after each event: a committed change brings the view's query data up to date.
  ToolResult Track(ToolResult result) {
    if (result && result->changes) {
      EXPECT_TRUE(view.RebuildQueries(*model).has_value());
    }
    return result;
  }

  ToolResult Move(Tool& tool, cgmath::Point2<float> pixel, Modifiers modifiers = 0) {
    ToolContext context = Context();
    return Track(tool.OnPointerMove(context, modifiers, pixel));
  }
  ToolResult Move(Tool& tool, const P3& point) { return Move(tool, Screen(point)); }

  ToolResult ButtonDown(Tool& tool, cgmath::Point2<float> pixel, Modifiers modifiers = 0) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonDown(context, modifiers, pixel));
  }
  ToolResult ButtonUp(Tool& tool, cgmath::Point2<float> pixel, Modifiers modifiers = 0) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonUp(context, modifiers, pixel));
  }

  // Runs `edit` on the root entities in one committed operation, as a user's earlier step.
  template <typename Edit>
  void EditWithKernel(Edit&& edit) {
    auto operation = model->BeginOperation("Setup");
    ASSERT_TRUE(operation.has_value());
    edit(root->GetEntities(), *operation);
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  }

  // A press and a release at `pixel`, returning the release's result.
  ToolResult Click(Tool& tool, cgmath::Point2<float> pixel) {
    Move(tool, pixel);
    ToolContext context = Context();
    EXPECT_TRUE(tool.OnLeftButtonDown(context, 0, pixel).has_value());
    return Track(tool.OnLeftButtonUp(context, 0, pixel));
  }
  ToolResult Click(Tool& tool, const P3& point) { return Click(tool, Screen(point)); }

  ToolResult Press(Tool& tool, Key key, bool repeat = false, Modifiers modifiers = 0) {
    ToolContext context = Context();
    ToolResult result = Track(tool.OnKeyDown(context, key, repeat, modifiers));
    ToolContext release_context = Context();
    EXPECT_TRUE(tool.OnKeyUp(release_context, key, modifiers).has_value());
    return result;
  }

  // Each character in turn; the result of the last one.
  ToolResult Type(Tool& tool, std::string_view text) {
    ToolResult result = Unconsumed();
    for (const char c : text) {
      ToolContext context = Context();
      result = tool.OnCharacter(context, static_cast<unsigned char>(c));
    }
    return result;
  }

  ToolResult Cancel(Tool& tool) {
    ToolContext context = Context();
    tool.Cancel(context, CancelReason::kEscape);
    return Consumed();
  }

  // The world paths `tool` records for one frame.
  std::vector<drawing::OverlayWorldPath> DrawnPaths(Tool& tool) {
    view.ResetOverlay();
    ToolContext context = Context();
    tool.Draw(context);
    std::vector<drawing::OverlayWorldPath> paths;
    for (const drawing::OverlayCommand& command : view.OverlayCommands()) {
      if (const auto* path = std::get_if<drawing::OverlayWorldPath>(&command)) paths.push_back(*path);
    }
    return paths;
  }

  std::vector<model::Edge> Edges() const { return root->GetEntities().GetEdges(); }
  std::vector<model::Face> Faces() const { return root->GetEntities().GetFaces(); }

  std::optional<model::Model> model;
  std::optional<model::InstancePath> root;
  viewport::View view;
  std::optional<EditContext> edit_context;
};

// The result succeeded and used its event.
inline void ExpectConsumed(const ToolResult& result) {
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->consumed);
}

}  // namespace tools::test
