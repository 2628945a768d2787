// Small kernel models built into render scenes, uploaded to a renderer on a headless device and drawn through the
// shadow pass and the view into an offscreen target, read back for pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GfxTestSupport.h"
#include "drawing/scene/BuildRenderScene.h"
#include "gfx/Device.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace end_to_end {

inline constexpr int kViewSize = 64;

using gfx_test::PixelAt;
using gfx_test::Rgba;

// The builder's model; a refused build fails the test and gives an empty model.
inline model::Model BuildModel(model::ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return model.has_value() ? std::move(*model) : model::Model();
}

class EndToEndTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    auto initialized = renderer_.Initialize(1);
    ASSERT_TRUE(initialized.has_value()) << initialized.error().message;
    auto created = target_.Create(kViewSize, kViewSize, 1);
    ASSERT_TRUE(created.has_value()) << created.error();
  }

  void TearDown() override {
    target_.Release();
    renderer_.Shutdown();
    GfxTest::TearDown();
  }

  // Builds the model's render scene and uploads it.
  void Upload(const model::Model& model) {
    auto scene = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    ASSERT_TRUE(scene.has_value()) << scene.error().message;
    auto uploaded = renderer_.UploadScene(std::move(*scene));
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
  }

  // A square view of the model from `eye` toward `target` under a perspective camera of 45 degrees, with the sky, no
  // axes and the headlight.
  static drawing::FrameSnapshot Frame(const model::Model& model, const cgmath::Point3<double>& eye,
                                      const cgmath::Point3<double>& target = {0, 0, 0},
                                      const cgmath::Vector3<double>& up = {0, 1, 0}) {
    drawing::FrameSnapshot frame;
    frame.camera = camera::Camera::MakeCamera(eye, target, up, true, 45);
    frame.size = {kViewSize, kViewSize};
    frame.framebuffer_size = {kViewSize, kViewSize};
    frame.model_serial = model.GetSerial();
    frame.model_revision = model.GetRevision();
    frame.axes = false;
    frame.environment.kind = static_cast<int32_t>(drawing::EnvironmentKind::kSky);
    return frame;
  }

  // The shadow pass, then the view in a pass cleared to `clear` (alpha 0 marks pixels nothing drew).
  std::vector<uint8_t> Render(const drawing::FrameSnapshot& frame) {
    renderer_.RenderShadowMap(frame);
    target_.BeginPass(gfx_test::ClearTo({0.0f, 0.0f, 0.0f, 0.0f}));
    renderer_.DrawView(frame);
    gfx::EndPass();
    auto pixels = target_.ReadPixels();
    EXPECT_TRUE(pixels.has_value()) << pixels.error();
    return pixels.value_or(std::vector<uint8_t>{});
  }

  render::Renderer renderer_;
  render::SnapshotTarget target_;
};

inline Rgba At(const std::vector<uint8_t>& pixels, int x, int y) {
  return PixelAt(pixels, kViewSize, x, y);
}

inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

}  // namespace end_to_end
