// Tests of the Sun tool: dragging and typing the sun, what it previews and what it commits.
#include <gtest/gtest.h>

#include <string_view>

#include "ToolContextFixture.h"
#include "model/Model.h"
#include "tools/SunTool.h"

namespace tools {
namespace {

// The base class supplies the view, model and context; this fixture adds a fixed camera, a sun
// with known flags, and the tool with its preview. Setup commits an undoable operation of its own,
// so the tests compare undo counts with one read beforehand, not with a fixed number.
class SunToolTest : public test::ToolContextFixture {
 protected:
  SunToolTest() {
    view.SetViewportSize({400, 400}, {400, 400}, 1);
    view.GetCamera() = camera::Camera::MakeCamera({0.5, -6, 4}, {0.5, 0.5, 0}, {0, 0, 1}, true, 45);
    model::SunSettings sun = model->GetSun();
    // Both flags start on so that a test can tell what a sun edit keeps from what it switches off:
    // a drag leaves shadows alone but clears real_sun.
    sun.shadows = true;
    sun.real_sun = true;
    auto operation = model->BeginOperation("Shadows on");
    EXPECT_TRUE(model->SetSun(*operation, sun).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
  }

  // Goes from angles to a pixel by way of the tool's own dome, so a press there means those
  // angles. The projected point is dereferenced unchecked, so the camera has to see that part of
  // the dome.
  cgmath::Point2<float> ScreenOfSun(double azimuth, double elevation) {
    ToolContext context = Context();
    model::SunSettings sun;
    sun.azimuth = azimuth;
    sun.elevation = elevation;
    return *view.ProjectPoint(SunPointOnDome(tool.ComputeDome(context), sun));
  }

  // Only the result of Enter is returned. Each character must be consumed on the way, so the text
  // can't open with a separator, which the idle tool ignores.
  ToolResult Type(std::string_view text) {
    ToolContext context = Context();
    for (const char c : text) EXPECT_TRUE(tool.OnCharacter(context, static_cast<uint32_t>(c)).value().consumed);
    return tool.OnKeyDown(context, Key::kEnter, false, 0);
  }

  // Declared before the tool, which is constructed from it; members are built in declaration
  // order.
  FixedSunPreview preview{std::nullopt};
  SunTool tool{preview};
};

TEST_F(SunToolTest, ADragCommitsOneMoveSunByHandKeepingTheShadows) {
  ToolContext context = Context();
  tool.Activate(context);
  const uint64_t undo_count = model->GetUndoCount();
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, ScreenOfSun(215, 40)).value().consumed);
  ASSERT_TRUE(tool.OnPointerMove(context, 0, ScreenOfSun(120, 30)).value().consumed);
  ASSERT_TRUE(preview.LastPreview().has_value());
  // The angles are recovered from a projected screen position, so they match within half a degree,
  // not exactly.
  EXPECT_NEAR(preview.LastPreview()->azimuth, 120, 0.5);
  // While the button is down only the preview follows the pointer; the undo step appears on
  // release.
  EXPECT_EQ(model->GetUndoCount(), undo_count);

  const ToolResult released = tool.OnLeftButtonUp(context, 0, ScreenOfSun(120, 30));
  ASSERT_TRUE(released.has_value());
  EXPECT_TRUE(released->changes.has_value());
  EXPECT_EQ(model->GetUndoCount(), undo_count + 1);
  EXPECT_EQ(model->GetUndoName(), "Move sun");
  const model::SunSettings& sun = model->GetSun();
  EXPECT_NEAR(sun.azimuth, 120, 0.5);
  EXPECT_NEAR(sun.elevation, 30, 0.5);
  EXPECT_FALSE(sun.real_sun);
  EXPECT_TRUE(sun.shadows);
}

TEST_F(SunToolTest, DraggingToTheHorizonStopsAtTwoDegrees) {
  ToolContext context = Context();
  tool.Activate(context);
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, ScreenOfSun(180, 0)).value().consumed);
  ASSERT_TRUE(tool.OnLeftButtonUp(context, 0, ScreenOfSun(180, 0)).has_value());
  // Elevation 0 is raised to the limit itself, so an exact comparison holds here.
  EXPECT_EQ(model->GetSun().elevation, 2.0);
}

TEST_F(SunToolTest, TypedAngles) {
  struct Case {
    std::string_view text;
    double azimuth;
    double elevation;
  };
  // A lone azimuth keeps the starting elevation, 40 in default settings. Azimuths wrap into one
  // turn: -90 + 360 = 270, and 720 - 2 * 360 = 0.
  const Case cases[] = {
      {"200", 200, 40},    {"200, 45", 200, 45}, {"200;45", 200, 45},
      {"200 45", 200, 45}, {"-90", 270, 40},     {"720", 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model::SunSettings start;
    const auto parsed = ParseSunAngles(c.text, start);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->azimuth, c.azimuth);
    EXPECT_EQ(parsed->elevation, c.elevation);
  }
  // Typed elevations of 91 and -1 are refused, not clamped as in a drag. An azimuth is required,
  // and trailing text such as the x in 2x spoils the number.
  for (const std::string_view invalid : {"200, 91", "200, -1", "", "2x", ", 45"}) {
    SCOPED_TRACE(invalid);
    EXPECT_FALSE(ParseSunAngles(invalid, model::SunSettings{}).has_value());
  }
}

TEST_F(SunToolTest, TypingSetsBothAnglesInOneStep) {
  ToolContext context = Context();
  tool.Activate(context);
  EXPECT_FALSE(tool.OnCharacter(context, ',').value().consumed);
  const uint64_t undo_count = model->GetUndoCount();
  ASSERT_TRUE(Type("200, 45").has_value());
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_EQ(model->GetUndoCount(), undo_count + 1);
  EXPECT_EQ(model->GetSun().azimuth, 200);
  EXPECT_EQ(model->GetSun().elevation, 45);
  EXPECT_TRUE(model->GetSun().shadows);

  // The same angles again change nothing.
  ASSERT_TRUE(Type("200, 45").has_value());
  EXPECT_EQ(model->GetUndoCount(), undo_count + 1);
  // Invalid text stays for the user to mend.
  ASSERT_TRUE(Type("10, 95").value().consumed);
  EXPECT_TRUE(tool.IsTyping());
  EXPECT_EQ(tool.MeasurementState().message, "Type azimuth, elevation in degrees");
}

TEST_F(SunToolTest, DeactivatingClearsThePreview) {
  ToolContext context = Context();
  tool.Activate(context);
  // Activation alone sets a preview, before any pointer or key input.
  EXPECT_TRUE(preview.LastPreview().has_value());
  tool.Deactivate(context);
  EXPECT_FALSE(preview.LastPreview().has_value());
}

TEST_F(SunToolTest, WithoutADocumentThereIsNoDome) {
  ToolContext context{view, std::nullopt};
  EXPECT_FALSE(tool.ComputeDome(context).valid);
  EXPECT_FALSE(tool.OnLeftButtonDown(context, 0, {200, 200}).value().consumed);
}

}  // namespace
}  // namespace tools
