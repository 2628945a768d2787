// Starting the Position Texture tool on a face and what the context menu asks of it, over a real tool manager.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "BuilderShapes.h"
#include "application/materials/TexturePositioningStart.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/EditContext.h"
#include "tools/PanTool.h"
#include "tools/ToolCatalog.h"
#include "viewport/View.h"

namespace application::test {
namespace {

// A textured face at x 0..1 and a bare one at x 3..4, and the built-in tools with Line selected.
class TexturePositioningStartTest : public ::testing::Test {
 protected:
  // The order of the steps matters: the root path is made from the model, the edit context from
  // the root, and Context() dereferences them all, so it can run only after they are filled. The
  // checks are EXPECT because gtest's ASSERT macros return, which a constructor doesn't allow.
  TexturePositioningStartTest() {
    model::ModelBuilder builder;
    const model::Material bricks = builder.AddMaterial("Bricks", {1, 1, 1, 1}, {{{1, 2, 3}, 2.0, 1.0}});
    textured.emplace(
        model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)}, bricks));
    bare.emplace(model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(3, 0, 1)}));
    model.emplace(std::move(*builder.Build()));
    root.emplace(*model::InstancePath::Root(*model));
    edit_context.emplace(*root);
    EXPECT_TRUE(tools::RegisterBuiltinTools(manager).has_value());
    tools::ToolContext context = Context();
    EXPECT_TRUE(manager.Select(context, tools::ToolKind::kLine).has_value());
  }

  // Must not be called before the constructor has filled model, edit_context and root, as each is
  // dereferenced without a check.
  tools::ToolContext Context() {
    return {view, tools::ToolDocument{*model, edit_context->selection, *edit_context, *root}};
  }

  // Optional so that the constructor body can fill them in dependency order. Members are destroyed
  // in reverse, so the edit context and root go before the model they were made from.
  std::optional<model::Model> model;
  std::optional<model::Face> textured, bare;
  std::optional<model::InstancePath> root;
  std::optional<tools::EditContext> edit_context;
  viewport::View view;
  tools::Tools manager;
};

TEST_F(TexturePositioningStartTest, TheToolPositionsATexturedFaceAndHandsBackToTheToolBefore) {
  tools::ToolContext context = Context();
  ASSERT_TRUE(StartTexturePositioning(manager, context, *textured, std::nullopt).has_value());
  EXPECT_EQ(manager.CurrentKind(), tools::ToolKind::kPositionTexture);
  EXPECT_EQ(TexturePositioningFace(manager), textured);
  EXPECT_EQ(TexturePositioningFixedPins(manager), true);
  // Command 7 flips the fixed pins from true to false and leaves the tool active.
  EXPECT_TRUE(RunTexturePositioningCommand(manager, context, 7)->consumed);
  EXPECT_EQ(TexturePositioningFixedPins(manager), false);

  // Command 0 ends positioning. Line is next because the fixture had it selected when the tool
  // started.
  EXPECT_EQ(RunTexturePositioningCommand(manager, context, 0)->next_tool, tools::ToolKind::kLine);
  EXPECT_EQ(manager.CurrentKind(), tools::ToolKind::kLine);
  // With Line current again, both queries give no value, and a command still returns a result,
  // only with consumed false.
  EXPECT_FALSE(TexturePositioningFace(manager).has_value());
  EXPECT_FALSE(TexturePositioningFixedPins(manager).has_value());
  EXPECT_FALSE(RunTexturePositioningCommand(manager, context, 4)->consumed);
}

// On the second start the current tool is Position Texture itself, which can't be its own return
// target. Command 0 then leads to Select, not to the Line tool that was current before the first
// start.
TEST_F(TexturePositioningStartTest, StartingAgainFromItselfReturnsToSelect) {
  tools::ToolContext context = Context();
  ASSERT_TRUE(StartTexturePositioning(manager, context, *textured, std::nullopt).has_value());
  ASSERT_TRUE(StartTexturePositioning(manager, context, *textured, std::nullopt).has_value());
  EXPECT_EQ(RunTexturePositioningCommand(manager, context, 0)->next_tool, tools::ToolKind::kSelect);
}

TEST_F(TexturePositioningStartTest, AFaceWithoutTextureOrAnotherRegisteredToolIsRefused) {
  tools::ToolContext context = Context();
  EXPECT_EQ(StartTexturePositioning(manager, context, *bare, std::nullopt),
            std::unexpected(
                tools::ToolError{tools::ToolError::kModel, "Only a face with a textured material can be positioned."}));
  // The refusal comes before any switch of tools, so Line stays current.
  EXPECT_EQ(manager.CurrentKind(), tools::ToolKind::kLine);

  // A PanTool registered under the kPositionTexture kind: finding an entry of that kind isn't
  // enough, and a tool of another class is reported as kNotRegistered.
  tools::Tools other;
  tools::RegisteredTool registration{.kind = tools::ToolKind::kPositionTexture, .label = "Position Texture"};
  ASSERT_TRUE(other.Register(std::move(registration), std::make_unique<tools::PanTool>()).has_value());
  EXPECT_EQ(
      StartTexturePositioning(other, context, *textured, std::nullopt),
      std::unexpected(tools::ToolError{tools::ToolError::kNotRegistered, "Texture positioning is not registered"}));
}

}  // namespace
}  // namespace application::test
