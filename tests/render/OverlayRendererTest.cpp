// The overlay renderer on a headless device: its objects, their release, and what its draws leave in a target.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "gfx/Device.h"
#include "render/ModelShaders.h"
#include "render/OverlayRenderer.h"
#include "render/ViewConstants.h"

namespace {

// The objects the renderer lends the overlay pass: the model shader, a white texel, the samplers and a depth image
// for the shadow slot.
struct OverlayBorrowed {
  gfx::Shader model_shader;
  gfx::Image white_image;
  gfx::View white_view;
  gfx::Sampler surface_sampler;
  gfx::Image shadow_image;
  gfx::View shadow_view;
  gfx::Sampler shadow_sampler;

  // The order matters: each view is made from an image that must already exist, so white_image
  // comes before white_view and shadow_image before shadow_view.
  static OverlayBorrowed Make() {
    OverlayBorrowed b;
    b.model_shader = gfx::MakeShader(render::ModelShaderDesc());
    const std::array<uint8_t, 4> white{255, 255, 255, 255};
    b.white_image = gfx::MakeImage({.width = 1, .height = 1, .levels = {std::as_bytes(std::span(white))}});
    b.white_view = gfx::MakeView({.image = b.white_image});
    b.surface_sampler = gfx::MakeSampler({});
    b.shadow_image = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                     .width = 1,
                                     .height = 1,
                                     .format = gfx::PixelFormat::kDepth});
    b.shadow_view = gfx::MakeView({.image = b.shadow_image});
    b.shadow_sampler = gfx::MakeSampler({.compare = gfx::CompareFunc::kLessEqual});
    return b;
  }

  // Destroys in the reverse order of Make, so a view goes before the image it looks at. The method
  // is const and leaves the ids in the struct as they were, so the handles are stale after the
  // call and must not be used for drawing.
  void Release() const {
    gfx::Destroy(shadow_sampler);
    gfx::Destroy(shadow_view);
    gfx::Destroy(shadow_image);
    gfx::Destroy(surface_sampler);
    gfx::Destroy(white_view);
    gfx::Destroy(white_image);
    gfx::Destroy(model_shader);
  }
};

constexpr int kOverlayTargetSize = 32;
constexpr gfx_test::Rgba kOverlayBackground{0, 0, 0, 255};
// Alpha is 1, so with blending on a fully covered pixel still takes exactly this colour and can be
// compared without a tolerance.
constexpr drawing::OverlayColor kOverlayFill{0.2f, 0.4f, 0.6f, 1.0f};
// kOverlayFill in 8 bits: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153. Change both constants
// together.
constexpr gfx_test::Rgba kOverlayFillPixel{51, 102, 153, 255};

// Ten units in front of the origin along +y with a right angle of view: at depth 10 one pixel of the 32 x 32 view
// spans 0.625 units, and the point (0.3125, 0, 0.3125) shows at the centre of pixel (16, 15) counted from the top.
drawing::FrameSnapshot OverlayTestFrame() {
  // The eye is 10 units away and the half angle is 45 degrees, so the view reaches 10 units to
  // each side of the origin: 20 units / 32 pixels = 0.625. The framebuffer size equals the logical
  // size, so a width or offset given in logical pixels is the same number of target pixels.
  drawing::FrameSnapshot frame;
  frame.camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90.0);
  frame.size = {kOverlayTargetSize, kOverlayTargetSize};
  frame.framebuffer_size = frame.size;
  return frame;
}

// Half of the 0.625 units a pixel spans. Column: 16 + 0.3125 / 0.625 = 16.5; row from the top: 16
// - 0.5 = 15.5, both pixel centres, which keeps thin shapes off pixel borders.
constexpr double kOverlayPixelCentre = 0.3125;

// A triangle in the plane through the origin facing the eye that covers the whole view.
drawing::OverlayWorldPath OverlayCoveringTriangle(int32_t fill_style, bool on_top = false) {
  // The view shows x and z from -10 to 10. The tightest spot is the top edge: at z = 10 the
  // triangle is still 40 * 30 / 80 = 15 units wide to each side, so even the corner pixels are
  // covered.
  return {.kind = drawing::kPathTriangles,
          .points = {{-40, 0, -40}, {40, 0, -40}, {0, 0, 40}},
          .style = {.color = kOverlayFill, .fill_style = fill_style, .on_top = on_top}};
}

// Gives each test a fresh set of borrowed objects, an overlay renderer and a line renderer, plus
// helpers that draw commands into a small target and read the pixels back.
class OverlayRendererTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would go on to make objects after a failed start.
    if (HasFatalFailure()) return;
    borrowed_ = OverlayBorrowed::Make();
    auto created = CreateOverlays(1);
    ASSERT_TRUE(created.has_value()) << created.error().message;
    auto lines_created = lines_.Create(1, render::ClipDepthZeroToOne());
    ASSERT_TRUE(lines_created.has_value()) << lines_created.error().message;
  }

  // The overlay renderer is released before the objects it borrows, and the base class goes last.
  // GoogleTest also runs this after a test that shut the device down or a SetUp that failed, so
  // these calls must cope with both.
  void TearDown() override {
    lines_.Destroy();
    overlays_.Destroy();
    borrowed_.Release();
    GfxTest::TearDown();
  }

  // Passes the borrowed objects with a sample count of the test's choice. A test that calls it
  // again destroys overlays_ first, since SetUp has already filled it.
  std::expected<void, drawing::SceneError> CreateOverlays(int sample_count) {
    return overlays_.Create(borrowed_.model_shader, sample_count, borrowed_.white_view, borrowed_.surface_sampler,
                            borrowed_.shadow_view, borrowed_.shadow_sampler);
  }

  // Ids of the objects overlays_ makes for itself; an id of 0 means no object. Borrowed handles
  // such as white_view are left out, because their lifetime belongs to borrowed_. A new owned
  // object has to be added here to be covered by the release checks.
  std::vector<uint32_t> OwnedIds() const {
    return {overlays_.stipple_shader.id,           overlays_.stipple_world_triangles.id,
            overlays_.stipple_screen_triangles.id, overlays_.overlay_world_triangles.id,
            overlays_.overlay_screen_triangles.id, overlays_.identity_instance.id};
  }

  // Runs `draw` in a pass over a target cleared to black and to `depth` (reversed: 0 is the far plane), and reads it
  // back, rows from the top.
  std::vector<uint8_t> DrawInTarget(const std::function<void()>& draw, float depth = 0.0f) const {
    const gfx_test::ColorTarget target = gfx_test::MakeColorTarget(kOverlayTargetSize, kOverlayTargetSize, 1, true);
    gfx::BeginPass(target.Pass(gfx_test::ClearTo({0, 0, 0, 1}, depth)));
    draw();
    gfx::EndPass();
    // The read comes after EndPass, when the draws are complete, and before the target is
    // released.
    auto pixels = gfx::ReadPixels(target.ReadImage());
    // An EXPECT rather than an ASSERT: a fatal assertion cannot be used in a function that returns
    // a value, and the target must still be released below.
    EXPECT_TRUE(pixels.has_value());
    target.Release();
    // If the read failed, a zeroed buffer of 4 * 32 * 32 = 4096 bytes stands in, so later pixel
    // lookups stay in range and the test reports mismatches instead of crashing.
    return pixels.value_or(std::vector<uint8_t>(4 * kOverlayTargetSize * kOverlayTargetSize));
  }

  std::vector<uint8_t> DrawCommands(const std::vector<drawing::OverlayCommand>& commands, uint32_t pass,
                                    float depth = 0.0f, bool all_fills = false) const {
    // The view constants are computed from frame_ on each call, so a test that changes frame_ sees
    // the change in its next draw.
    const render::ViewConstants view = render::ComputeViewConstants(std::nullopt, frame_, true);
    // The lambda captures by reference, which holds because DrawInTarget runs it before returning.
    return DrawInTarget([&] { overlays_.DrawCommands(frame_, view, lines_, commands, pass, all_fills); }, depth);
  }

  static gfx_test::Rgba Pixel(const std::vector<uint8_t>& pixels, int x, int y_from_top) {
    return gfx_test::PixelAt(pixels, kOverlayTargetSize, x, y_from_top);
  }

  // Exact comparison over the whole target: one faintly tinted pixel is enough to return false.
  static bool AllBackground(const std::vector<uint8_t>& pixels) {
    for (int y = 0; y < kOverlayTargetSize; ++y) {
      for (int x = 0; x < kOverlayTargetSize; ++x) {
        if (Pixel(pixels, x, y) != kOverlayBackground) return false;
      }
    }
    return true;
  }

  OverlayBorrowed borrowed_;
  render::OverlayRenderer overlays_;
  render::LineRenderer lines_;
  drawing::FrameSnapshot frame_ = OverlayTestFrame();
};

TEST_F(OverlayRendererTest, CreatesItsPipelinesForTheRenderersSampleCount) {
  // These are the pipelines SetUp made for one sample.
  for (gfx::Pipeline pipeline : {overlays_.overlay_world_triangles, overlays_.overlay_screen_triangles,
                                 overlays_.stipple_world_triangles, overlays_.stipple_screen_triangles}) {
    ASSERT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kValid);
  }
  // The first set must go before Create runs again, or its objects would be overwritten without
  // being released.
  overlays_.Destroy();
  ASSERT_TRUE(CreateOverlays(4).has_value());
  struct Case {
    gfx::Pipeline pipeline;
    std::string label;
    gfx::CompareFunc compare;
  };
  // Built after the second Create, so the cases hold the new handles. World pipelines test with
  // greater-or-equal because depth is reversed and nearer means larger; screen pipelines ignore
  // depth.
  for (const Case& c :
       {Case{overlays_.overlay_world_triangles, "overlay-world-triangles", gfx::CompareFunc::kGreaterEqual},
        Case{overlays_.overlay_screen_triangles, "overlay-screen-triangles", gfx::CompareFunc::kAlways},
        Case{overlays_.stipple_world_triangles, "stipple-world-triangles", gfx::CompareFunc::kGreaterEqual},
        Case{overlays_.stipple_screen_triangles, "stipple-screen-triangles", gfx::CompareFunc::kAlways}}) {
    SCOPED_TRACE(c.label);
    const auto desc = gfx::QueryDesc(c.pipeline);
    ASSERT_TRUE(desc.has_value());
    EXPECT_EQ(desc->label, c.label);
    EXPECT_EQ(desc->sample_count, 4);
    EXPECT_EQ(desc->depth.compare, c.compare);
    // Overlays are tested against the scene's depth but never write it, so an overlay cannot hide
    // what is drawn after it.
    EXPECT_FALSE(desc->depth.write_enabled);
    EXPECT_EQ(desc->cull_mode, gfx::CullMode::kNone);
    EXPECT_TRUE(desc->color.blend.enabled);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(OverlayRendererTest, CreationWithoutADeviceFailsWithARendererErrorAndKeepsNothing) {
  // Released while the device still exists, so the ids checked below can only come from the failed
  // Create.
  overlays_.Destroy();
  gfx::Shutdown();
  const auto created = CreateOverlays(1);
  ASSERT_FALSE(created.has_value());
  // The message names the instance buffer although nothing can be made without a device, which
  // pins it as the first failure reported.
  EXPECT_EQ(created.error(), (drawing::SceneError{.code = drawing::SceneError::kRenderer,
                                                  .message = "failed to create the overlay instance buffer"}));
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

// A model shader that is not valid leaves the triangle pipelines unmade, and what was made is released.
TEST_F(OverlayRendererTest, CreationWithoutAModelShaderFailsAtTheTrianglePipelines) {
  overlays_.Destroy();
  const auto created = overlays_.Create({}, 1, borrowed_.white_view, borrowed_.surface_sampler, borrowed_.shadow_view,
                                        borrowed_.shadow_sampler);
  ASSERT_FALSE(created.has_value());
  // The message differs from the one without a device: here the instance buffer was made and
  // creation stopped later, so the zero ids below show that the buffer was released again.
  EXPECT_EQ(created.error(), (drawing::SceneError{.code = drawing::SceneError::kRenderer,
                                                  .message = "failed to create an overlay render pipeline"}));
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

TEST_F(OverlayRendererTest, DestroyLeavesNoIdsAndIsSafeAfterTheDeviceIsGone) {
  // A copy of the handle, because Destroy clears the member and the old id is needed to ask for
  // the buffer's state.
  const gfx::Buffer instance = overlays_.identity_instance;
  overlays_.Destroy();
  EXPECT_EQ(gfx::QueryState(instance), gfx::ResourceState::kInvalid);
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
  // Checked apart from OwnedIds because the view is borrowed: the renderer forgets its handle but
  // must not destroy the object.
  EXPECT_EQ(overlays_.white_view.id, 0u);
  // The borrowed objects stay alive.
  EXPECT_EQ(gfx::QueryState(borrowed_.white_view), gfx::ResourceState::kValid);

  ASSERT_TRUE(CreateOverlays(1).has_value());
  // The reverse order of the first half: the device goes first, and Destroy must still clear the
  // ids.
  gfx::Shutdown();
  overlays_.Destroy();
  for (uint32_t id : OwnedIds()) EXPECT_EQ(id, 0u);
}

// Every kind of command in its colour, each at the pixel (16, 15).
TEST_F(OverlayRendererTest, CommandsDrawInTheirColour) {
  const double c = kOverlayPixelCentre;
  struct Case {
    std::string name;
    drawing::OverlayCommand command;
    uint32_t pass;
    std::vector<std::array<int, 2>> drawn;
  };
  // Expected pixels follow from the point at (16.5, 15.5). The line of width 3 covers rows 14 to
  // 16, and column 21 still lies in its first dash. The cross of size 10 reaches 5 pixels each
  // way, so columns 12 and 20 are inside. The anchored line runs from 8.5 to 24.5, so 9 and 23 are
  // inside. The screen fill starts at (16, 16) with y pointing down; pixel (18, 17) has its centre
  // at offset (2.5, 1.5), and 2.5 + 1.5 is below 8.
  const std::vector<Case> cases{
      {"solid world fill", OverlayCoveringTriangle(0), render::kOverlayWorldPass, {{16, 15}, {0, 0}, {31, 31}}},
      {"dashed world line",
       drawing::OverlayWorldPath{.kind = drawing::kPathSegments,
                                 .points = {{c, 0, c}, {c + 20, 0, c}},
                                 .style = {.color = kOverlayFill, .line_width = 3.0f, .line_style = 1}},
       render::kOverlayWorldPass,
       {{16, 14}, {16, 15}, {16, 16}, {21, 15}}},
      {"point cross",
       drawing::OverlayPoints{.points = {{c, 0, c}}, .size = 10.0f, .color = kOverlayFill},
       render::kOverlayWorldPass,
       {{12, 15}, {20, 15}, {16, 11}, {16, 19}}},
      {"guide",
       drawing::OverlayInfiniteLines{.lines = {{{c, 0, c}, {1, 0, 0}}}, .color = kOverlayFill, .line_width = 1.0f},
       render::kOverlayWorldPass,
       {{0, 15}, {16, 15}, {31, 15}}},
      {"screen fill",
       drawing::OverlayScreenPath{.kind = drawing::kPathTriangles,
                                  .points = {{0, 0}, {8, 0}, {0, 8}},
                                  .color = kOverlayFill,
                                  .placement = {.normalized_position = {0.5f, 0.5f}}},
       render::kOverlayScreenPass,
       {{16, 16}, {18, 17}}},
      {"screen line anchored at a world point",
       drawing::OverlayScreenPath{.kind = drawing::kPathStrip,
                                  .points = {{-8, 0}, {8, 0}},
                                  .color = kOverlayFill,
                                  .line_width = 1.0f,
                                  .placement = {.anchor = cgmath::Point3<double>{c, 0, c}}},
       render::kOverlayScreenPass,
       {{9, 15}, {16, 15}, {23, 15}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto pixels = DrawCommands({test.command}, test.pass);
    for (const auto& [x, y] : test.drawn) EXPECT_EQ(Pixel(pixels, x, y), kOverlayFillPixel) << x << ", " << y;
    // Pixel (2, 28) lies off every shape except the covering triangle. The expectation hangs on
    // the case name starting with "solid", so renaming a case or adding another with that prefix
    // changes what is checked.
    EXPECT_EQ(Pixel(pixels, 2, 28), test.name.starts_with("solid") ? kOverlayFillPixel : kOverlayBackground);
  }
  EXPECT_TRUE(log_.empty());
}

// Dots of radius 1 on a 4-pixel grid counted from the bottom-left pixel, every other band of 4 rows shifted by 2:
// pixels are given as (column, row from the bottom).
TEST_F(OverlayRendererTest, StippledFillsLeaveGapsBetweenTheirDots) {
  struct Case {
    int x;
    int y_from_bottom;
    bool dot;
  };
  // The first dot is centred on the pixel corner (2, 2): the centre of pixel (1, 1) is 0.71 away
  // and inside, that of (3, 3) is 2.12 away and outside. In rows 4 to 7 the shift puts dots at (0,
  // 6) and (4, 6), so (3, 5) is inside and (1, 5), 1.58 away, is not. Row 10 is back in an
  // unshifted band.
  const std::vector<Case> cases{{1, 1, true}, {2, 2, true},  {5, 1, true},  {3, 3, false}, {0, 0, false},
                                {3, 5, true}, {1, 5, false}, {2, 10, true}, {4, 6, true},  {2, 6, false}};
  // One table serves both kinds because the pattern is fixed to target pixels, not to the shape.
  // The passes differ: a stippled world fill draws in the fill pass, a stippled screen fill in the
  // screen pass.
  for (bool screen : {false, true}) {
    SCOPED_TRACE(screen ? "screen" : "world");
    // The screen triangle covers the whole target: its long edge is x + y = 99, while the far
    // corner only reaches 32 + 32 = 64. Both arms name OverlayCommand so that the conditional has
    // a single type.
    const drawing::OverlayCommand command =
        screen ? drawing::OverlayCommand{drawing::OverlayScreenPath{.kind = drawing::kPathTriangles,
                                                                    .points = {{-1, -1}, {100, -1}, {-1, 100}},
                                                                    .color = kOverlayFill,
                                                                    .fill_style = 1}}
               : drawing::OverlayCommand{OverlayCoveringTriangle(1)};
    const auto pixels = DrawCommands({command}, screen ? render::kOverlayScreenPass : render::kOverlayFillPass);
    for (const Case& c : cases) {
      // Flips the row, since Pixel counts from the top: row 1 from the bottom is row 30.
      const gfx_test::Rgba pixel = Pixel(pixels, c.x, kOverlayTargetSize - 1 - c.y_from_bottom);
      if (c.dot) {
        // Dot pixels may be blended at the rim, so blue need only reach 120 of the full 153, about
        // 78 percent. Gaps must match the background exactly.
        EXPECT_GE(pixel.b, 120) << c.x << ", " << c.y_from_bottom;
      } else {
        EXPECT_EQ(pixel, kOverlayBackground) << c.x << ", " << c.y_from_bottom;
      }
    }
  }
}

// Depth cleared to the near plane hides what is depth tested; on-top world shapes and screen shapes still show.
TEST_F(OverlayRendererTest, OnlyDepthTestedShapesHideBehindNearerGeometry) {
  struct Case {
    std::string name;
    drawing::OverlayCommand command;
    uint32_t pass;
    bool shown;
  };
  // The first two cases share their geometry and pass and differ only in on_top, so the flag alone
  // decides whether the fill shows.
  const std::vector<Case> cases{
      {"world fill", OverlayCoveringTriangle(0), render::kOverlayWorldPass, false},
      {"world fill on top", OverlayCoveringTriangle(0, true), render::kOverlayWorldPass, true},
      {"stippled world fill", OverlayCoveringTriangle(1), render::kOverlayFillPass, false},
      {"screen fill",
       drawing::OverlayScreenPath{
           .kind = drawing::kPathTriangles, .points = {{-1, -1}, {100, -1}, {-1, 100}}, .color = kOverlayFill},
       render::kOverlayScreenPass, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Depth 1 is the near plane in reversed depth. The triangle 10 units away has a smaller value,
    // so the greater-or-equal test rejects it.
    const auto pixels = DrawCommands({c.command}, c.pass, 1.0f);
    EXPECT_EQ(Pixel(pixels, 17, 17), c.shown ? kOverlayFillPixel : kOverlayBackground);
  }
}

TEST_F(OverlayRendererTest, APassThatDoesNotDrawACommandLeavesTheTargetUntouched) {
  struct Case {
    std::string name;
    drawing::OverlayCommand command;
    uint32_t drawing_pass;
  };
  const std::vector<Case> cases{
      {"solid world fill", OverlayCoveringTriangle(0), render::kOverlayWorldPass},
      {"stippled world fill", OverlayCoveringTriangle(1), render::kOverlayFillPass},
      {"world line",
       drawing::OverlayWorldPath{.kind = drawing::kPathSegments,
                                 .points = {{-5, 0, 0}, {5, 0, 0}},
                                 .style = {.color = kOverlayFill, .line_width = 4.0f}},
       render::kOverlayWorldPass},
      {"screen fill",
       drawing::OverlayScreenPath{
           .kind = drawing::kPathTriangles, .points = {{-1, -1}, {100, -1}, {-1, 100}}, .color = kOverlayFill},
       render::kOverlayScreenPass},
      {"point cross", drawing::OverlayPoints{.points = {{0, 0, 0}}, .size = 10.0f, .color = kOverlayFill},
       render::kOverlayWorldPass},
      {"label", drawing::OverlayLabel{.text = "label", .color = kOverlayFill}, 3},
  };
  for (const Case& c : cases) {
    for (uint32_t pass : {render::kOverlayFillPass, render::kOverlayWorldPass, render::kOverlayScreenPass}) {
      SCOPED_TRACE(testing::Message() << c.name << " in pass " << pass);
      // Comparing the two booleans checks both directions at once: the command must leave
      // something in its own pass and nothing in the others.
      EXPECT_EQ(AllBackground(DrawCommands({c.command}, pass)), pass != c.drawing_pass);
    }
  }
  // With every fill in the fill pass, the solid fill moves there.
  const std::vector<drawing::OverlayCommand> solid{OverlayCoveringTriangle(0)};
  // The pair checks both sides of all_fills: the fill pass gains the solid fill and the world pass
  // drops it, so it is not drawn twice.
  EXPECT_FALSE(AllBackground(DrawCommands(solid, render::kOverlayFillPass, 0.0f, true)));
  EXPECT_TRUE(AllBackground(DrawCommands(solid, render::kOverlayWorldPass, 0.0f, true)));
  // A view without logical size draws nothing.
  frame_.size = {0, 0};
  // The same command drew in this pass in the loop above, so the empty target is due to the size
  // alone. framebuffer_size is still 32 x 32 here.
  EXPECT_TRUE(AllBackground(DrawCommands(solid, render::kOverlayWorldPass)));
}

}  // namespace
