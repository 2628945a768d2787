// Typed values beyond the model's coordinate range or below its tolerance, in every drawing tool that takes a
// length: Enter draws nothing and the measurement box says the value is out of range, or the shape is drawn.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "DrawingToolFixture.h"
#include "tools/ArcTool.h"
#include "tools/LineTool.h"
#include "tools/RadialDrawingTool.h"
#include "tools/RectangleTool.h"

namespace tools::test {
namespace {

// Decimal texts as typed: the measurement box takes no exponents.
std::string Huge(int zeros) {
  return "1" + std::string(static_cast<size_t>(zeros), '0');
}
std::string Tiny(int zeros) {
  return "0." + std::string(static_cast<size_t>(zeros), '0') + "5";
}

// 1.5e9, 1e100, 1e300, 5e-301 and 5e-324 (a denormal).
const std::vector<std::string>& OutOfRangeTexts() {
  static const std::vector<std::string> texts = {"1500000000", Huge(100), Huge(300), Tiny(300), Tiny(323)};
  return texts;
}

class TypedRangeTest : public DrawingToolFixture {
 protected:
  // Types the text and presses Enter: nothing is drawn, and the box is invalid with `message` while the text stands.
  void ExpectRefused(Tool& tool, const std::string& text, std::string_view message) {
    ExpectConsumed(Type(tool, text));
    const MeasurementBox box = tool.MeasurementState();
    EXPECT_EQ(box.state, MeasurementBox::State::kTypedInvalid);
    EXPECT_EQ(box.message, message);
    const ToolResult entered = Press(tool, Key::kEnter);
    ASSERT_TRUE(entered.has_value()) << entered.error().message;
    EXPECT_TRUE(Edges().empty());
  }
};

TEST_F(TypedRangeTest, CircleRadius) {
  for (const std::string& text : OutOfRangeTexts()) {
    SCOPED_TRACE(text);
    CircleTool circle;
    ExpectConsumed(Click(circle, P3{2, 2, 0}));
    ExpectConsumed(Move(circle, P3{3, 2, 0}));
    ExpectRefused(circle, text, "Radius out of range");
  }
  CircleTool circle;
  ExpectConsumed(Click(circle, P3{2, 2, 0}));
  ExpectConsumed(Move(circle, P3{3, 2, 0}));
  ExpectConsumed(Type(circle, "900000000"));
  ExpectConsumed(Press(circle, Key::kEnter));
  EXPECT_EQ(Edges().size(), 24u);
}

TEST_F(TypedRangeTest, LineLength) {
  for (const std::string& text : OutOfRangeTexts()) {
    SCOPED_TRACE(text);
    LineTool line;
    ExpectConsumed(Click(line, P3{0, 0, 0}));
    ExpectConsumed(Move(line, P3{3, 0, 0}));
    ExpectRefused(line, text, "Length out of range");
  }
  LineTool line;
  ExpectConsumed(Click(line, P3{0, 0, 0}));
  ExpectConsumed(Type(line, "[" + Huge(100) + ",0,0]"));
  EXPECT_EQ(line.MeasurementState().state, MeasurementBox::State::kTypedInvalid);
  ExpectConsumed(Press(line, Key::kEnter));
  EXPECT_TRUE(Edges().empty());
}

TEST_F(TypedRangeTest, RectangleSize) {
  for (const std::string& text : OutOfRangeTexts()) {
    SCOPED_TRACE(text);
    RectangleTool rectangle;
    ExpectConsumed(Click(rectangle, P3{0, 0, 0}));
    ExpectConsumed(Move(rectangle, P3{2, 2, 0}));
    ExpectRefused(rectangle, text + ",1", "Size out of range");
  }
}

TEST_F(TypedRangeTest, ArcBulge) {
  for (const std::string& text : OutOfRangeTexts()) {
    SCOPED_TRACE(text);
    ArcTool arc;
    ExpectConsumed(Click(arc, P3{0, 0, 0}));
    ExpectConsumed(Click(arc, P3{2, 0, 0}));
    ExpectConsumed(Move(arc, P3{1, -1, 0}));
    ExpectRefused(arc, text, "Bulge out of range");
  }
}

}  // namespace
}  // namespace tools::test
