// Tests of the Paint and Pick material tools that need no viewport: holding Alt, Escape, and registration with the
// session's paint.
#include <gtest/gtest.h>

#include <optional>

#include "ToolContextFixture.h"
#include "tools/PaintTool.h"
#include "tools/ToolCatalog.h"
#include "tools/Tools.h"

namespace tools {
namespace {

// A paint source with nothing to give: each getter returns nullopt, so the tools run without a
// colour, a material or a sample.
class NoPaint final : public PaintSource {
 public:
  std::optional<model::Color> GetColor() const override { return std::nullopt; }
  std::optional<model::Material> GetMaterial() const override { return std::nullopt; }
  std::optional<model::TextureSample> GetSampledPlacement() const override { return std::nullopt; }
};

using PaintToolTest = test::ToolContextFixture;

TEST_F(PaintToolTest, HoldingAltTurnsPaintIntoPickingAtOnce) {
  NoPaint paint;
  PaintTool tool(paint, false);
  ToolContext context = Context();
  EXPECT_EQ(tool.Status().message, "Click a face or object to paint. Alt-click picks a material. Escape cancels.");
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kOwn);

  // The last argument is the set of modifiers held. The press alone must switch the message and
  // cursor to picking, with no pointer move after it.
  EXPECT_TRUE(tool.OnKeyDown(context, Key::kAlt, false, kAlt)->consumed);
  EXPECT_EQ(tool.Status().message, "Click a surface to pick its material. Escape cancels.");
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kCrosshair);
  // This key is not the tool's own, but its modifiers say that Alt is no longer held. The tool
  // takes that in and drops back to its own cursor while leaving the key unconsumed.
  EXPECT_FALSE(tool.OnKeyDown(context, Key::kA, false, 0)->consumed);
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kOwn);
  ASSERT_TRUE(tool.OnPointerMove(context, kAlt, {1, 1}).has_value());
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kCrosshair);
  // The release still carries kAlt in its modifiers, so the tool has to go by the released key to
  // leave picking.
  EXPECT_TRUE(tool.OnKeyUp(context, Key::kAlt, kAlt)->consumed);
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kOwn);
  EXPECT_EQ(tool.Status().key_hints.size(), 2u);
}

TEST_F(PaintToolTest, EscapeInPickMaterialReturnsToPaint) {
  NoPaint paint;
  const PaintTool picker(paint, true);
  const PaintTool painter(paint, false);
  // Only the picker cancelled by Escape names a next tool. A cancel caused by history, or Escape
  // in the painter, names none.
  EXPECT_EQ(picker.ToolAfterCancel(CancelReason::kEscape), ToolKind::kPaint);
  EXPECT_EQ(picker.ToolAfterCancel(CancelReason::kHistory), std::nullopt);
  EXPECT_EQ(painter.ToolAfterCancel(CancelReason::kEscape), std::nullopt);
  EXPECT_EQ(picker.CursorVariant(), CursorShape::kCrosshair);
}

TEST(PaintToolRegistrationTest, BothPaintToolsNeedTheSessionsPaint) {
  Tools without;
  ASSERT_TRUE(RegisterBuiltinTools(without).has_value());
  EXPECT_EQ(without.FindEntry(ToolKind::kPaint), nullptr);
  EXPECT_EQ(without.FindEntry(ToolKind::kPickMaterial), nullptr);

  // Registration is given the address of this source, so it is declared before the registry and
  // outlives it.
  NoPaint paint;
  Tools with;
  ASSERT_TRUE(RegisterBuiltinTools(with, {.paint = &paint}).has_value());
  EXPECT_NE(with.FindEntry(ToolKind::kPaint), nullptr);
  EXPECT_NE(with.FindEntry(ToolKind::kPickMaterial), nullptr);
}

}  // namespace
}  // namespace tools
