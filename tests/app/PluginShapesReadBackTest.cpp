// Plugin overlay shapes and selected plugin items as the user sees them: recorded into the view's frame the way the
// session records each frame, drawn by the renderer into an offscreen target and read back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "application/presentation/FrameRecording.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/Model.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"
#include "viewport/View.h"

namespace app {
namespace {

using plugincontract::PluginToolShape;
using plugincontract::ToolShapeKind;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr plugincontract::PluginColor kMagenta{1, 0, 1, 1};

bool IsMagenta(const gfx_test::Rgba& pixel) {
  return pixel.r > 200 && pixel.g < 60 && pixel.b > 200;
}

// The colour selected plugin items are marked in.
bool IsSelectionOrange(const gfx_test::Rgba& pixel) {
  return pixel.r > 200 && pixel.g > 80 && pixel.g < 150 && pixel.b < 60;
}

class PluginShapesReadBackTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    auto initialized = renderer_.Initialize(1);
    ASSERT_TRUE(initialized.has_value()) << initialized.error().message;
    auto created = target_.Create(kWidth, kHeight, 1);
    ASSERT_TRUE(created.has_value()) << created.error();
    // The view draws its overlays over the uploaded scene, so even the empty model has one.
    auto scene = drawing::BuildRenderScene(model_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(scene.has_value()) << scene.error().message;
    auto uploaded = renderer_.UploadScene(std::move(*scene));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
    // Looking down at the origin from z = 10, y up the screen.
    view_.GetCamera() = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45);
    view_.SetViewportSize({kWidth, kHeight}, {kWidth, kHeight}, 1);
  }
  void TearDown() override {
    target_.Release();
    renderer_.Shutdown();
    GfxTest::TearDown();
  }

  // The frame the session records with these plugin shapes, drawn over a cleared target and read back.
  std::vector<uint8_t> Render(const std::vector<PluginToolShape>& shapes) {
    drawing::FrameSnapshot frame = application::RecordViewportFrame(view_, std::nullopt, nullptr, std::nullopt,
                                                                    application::ToolDrawing{.plugin_shapes = shapes});
    frame.model_serial = model_.GetSerial();
    frame.model_revision = model_.GetRevision();
    frame.axes = false;
    target_.BeginPass(gfx_test::ClearTo({0.0f, 0.0f, 0.0f, 0.0f}));
    renderer_.DrawView(frame);
    gfx::EndPass();
    auto pixels = target_.ReadPixels();
    EXPECT_TRUE(pixels.has_value()) << pixels.error();
    return pixels.value_or(std::vector<uint8_t>{});
  }

  static gfx_test::Rgba At(const std::vector<uint8_t>& pixels, int x, int y) {
    return gfx_test::PixelAt(pixels, kWidth, x, y);
  }

  model::Model model_;
  viewport::View view_;
  render::Renderer renderer_;
  render::SnapshotTarget target_;
};

TEST_F(PluginShapesReadBackTest, ShapesInScreenAndModelSpaceShowWhereThePluginPutThem) {
  const auto shape = [](ToolShapeKind kind, std::vector<cgmath::Point3<double>> points, bool screen, float width) {
    return PluginToolShape{
        .kind = kind, .points = std::move(points), .screen = screen, .color = kMagenta, .width = width};
  };
  struct Case {
    std::string name;
    PluginToolShape shape;
    // A pixel the shape covers, and one it leaves alone.
    int x, y;
    int clear_x, clear_y;
  };
  const std::vector<Case> cases = {
      {"a model-space line through the middle", shape(ToolShapeKind::kLines, {{-3, 0, 0}, {3, 0, 0}}, false, 5), 80, 60,
       80, 30},
      {"a screen line across the top", shape(ToolShapeKind::kLines, {{10, 20, 0}, {150, 20, 0}}, true, 5), 80, 20, 80,
       60},
      {"a screen polyline down the left",
       shape(ToolShapeKind::kPolyline, {{20, 10, 0}, {20, 60, 0}, {20, 110, 0}}, true, 5), 20, 90, 80, 60},
      {"a screen polygon in the bottom right corner",
       shape(ToolShapeKind::kPolygon, {{120, 80, 0}, {150, 80, 0}, {150, 110, 0}, {120, 110, 0}}, true, 1), 135, 95,
       100, 60},
      {"screen points", shape(ToolShapeKind::kPoints, {{40, 40, 0}}, true, 8), 40, 40, 60, 40},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<uint8_t> pixels = Render({test.shape});
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    EXPECT_TRUE(IsMagenta(At(pixels, test.x, test.y))) << At(pixels, test.x, test.y);
    EXPECT_FALSE(IsMagenta(At(pixels, test.clear_x, test.clear_y))) << At(pixels, test.clear_x, test.clear_y);
  }
}

TEST_F(PluginShapesReadBackTest, ASelectedPluginItemIsMarkedOnScreen) {
  view_.SetPluginPickableItems({{.id = "levels\x1f"
                                       "ground",
                                 .segments = {{-3, 0, 0}, {3, 0, 0}},
                                 .points = {}}});
  std::vector<uint8_t> pixels = Render({});
  ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
  EXPECT_FALSE(IsSelectionOrange(At(pixels, 80, 60))) << "an item nobody selected is not drawn";

  view_.SetPluginSelection(
      {"levels\x1f"
       "ground"});
  pixels = Render({});
  EXPECT_TRUE(IsSelectionOrange(At(pixels, 80, 60))) << At(pixels, 80, 60);
  EXPECT_FALSE(IsSelectionOrange(At(pixels, 80, 30))) << At(pixels, 80, 30);
}

}  // namespace
}  // namespace app
