// The line renderer on a headless device, drawn with an identity view projection so that world points are clip
// coordinates: widths, near and far handling, dots, section clipping and instanced edges, read back as pixels; and
// what the draws compute on the processor.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "drawing/scene/MeshResource.h"
#include "gfx/Device.h"
#include "render/LineRenderer.h"
#include "render/PlacementInstance.h"

namespace {

constexpr int kLineTargetSize = 32;
constexpr std::array<float, 4> kLineRed{1.0f, 0.0f, 0.0f, 1.0f};
using LinePixel = std::array<uint8_t, 4>;
constexpr LinePixel kLineBackground{0, 0, 0, 255};
constexpr LinePixel kLineRedPixel{255, 0, 0, 255};

class LineRendererTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (HasFatalFailure()) return;
    auto created = renderer_.Create(1, render::ClipDepthZeroToOne());
    ASSERT_TRUE(created.has_value()) << created.error().message;
    color_ = gfx::MakeImage(
        {.usage = gfx::ImageUsage::kColorAttachment, .width = kLineTargetSize, .height = kLineTargetSize});
    color_view_ = gfx::MakeView({.kind = gfx::ViewKind::kColorAttachment, .image = color_});
    depth_ = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                             .width = kLineTargetSize,
                             .height = kLineTargetSize,
                             .format = gfx::PixelFormat::kDepthStencil});
    depth_view_ = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = depth_});
    frame_.size = {kLineTargetSize, kLineTargetSize};
    frame_.framebuffer_size = frame_.size;
    view_.view_projection = render::kIdentityMatrix;
  }

  void TearDown() override {
    renderer_.Destroy();
    GfxTest::TearDown();
  }

  // Runs `draw` in a pass cleared to black and to `depth` (reversed: 0 is the far plane), then reads the target back.
  template <typename Draw>
  std::vector<uint8_t> DrawLines(Draw&& draw, float depth = 0.0f) {
    gfx::PassDesc pass;
    pass.action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = {0.0f, 0.0f, 0.0f, 1.0f}};
    pass.action.depth = {.load = gfx::LoadAction::kClear, .clear_value = depth};
    pass.attachments.colors[0] = color_view_;
    pass.attachments.depth_stencil = depth_view_;
    gfx::BeginPass(pass);
    draw();
    gfx::EndPass();
    auto pixels = gfx::ReadPixels(color_);
    EXPECT_TRUE(pixels.has_value());
    return pixels.value_or(std::vector<uint8_t>{});
  }

  std::vector<uint8_t> DrawSegment(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end, float width,
                                   bool depth_clamp = false) {
    const std::array points{start, end};
    return DrawLines([&] { renderer_.DrawSegments(points, kLineRed, frame_, view_, width, true, depth_clamp); });
  }

  // An edge buffer of one edge in `color`.
  static gfx::Buffer MakeEdgeBuffer(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                    const std::array<float, 4>& color) {
    const auto point = [&](const cgmath::Point3<double>& p) {
      return render::EdgePoint{.position = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                               .color = color,
                               .explicit_color = 1.0f};
    };
    const std::array edge{point(start), point(end)};
    return gfx::MakeBuffer({.data = std::as_bytes(std::span(edge))});
  }

  static LinePixel PixelAt(const std::vector<uint8_t>& pixels, int column, int row) {
    const size_t at = 4 * (static_cast<size_t>(row) * kLineTargetSize + column);
    return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2), pixels.at(at + 3)};
  }

  render::LineRenderer renderer_;
  drawing::FrameSnapshot frame_;
  render::ViewConstants view_;

 private:
  gfx::Image color_;
  gfx::View color_view_;
  gfx::Image depth_;
  gfx::View depth_view_;
};

// Destroying gives every program and pipeline back and leaves no id behind that a later draw could use.
TEST_F(LineRendererTest, DestroyLeavesEveryIdZero) {
  const auto shaders = [](const render::LineRenderer& r) {
    return std::vector<gfx::Shader>{r.lines_shader,
                                    r.black_lines_shader,
                                    r.model_lines_shader,
                                    r.plain_model_lines_shader,
                                    r.shared_color_model_lines_shader,
                                    r.plain_shared_color_model_lines_shader};
  };
  const auto pipelines = [](const render::LineRenderer& r) {
    return std::vector<gfx::Pipeline>{r.world_line_pipeline,
                                      r.screen_line_pipeline,
                                      r.edge_point_line_pipeline,
                                      r.edge_end_line_pipeline,
                                      r.instanced_edge_pipeline,
                                      r.plain_instanced_edge_pipeline,
                                      r.shared_color_edge_pipeline,
                                      r.plain_shared_color_edge_pipeline,
                                      r.opaque_plain_shared_color_edge_pipeline};
  };
  const std::vector<gfx::Shader> made_shaders = shaders(renderer_);
  const std::vector<gfx::Pipeline> made_pipelines = pipelines(renderer_);
  renderer_.Destroy();
  for (const gfx::Shader shader : made_shaders) EXPECT_EQ(gfx::QueryState(shader), gfx::ResourceState::kInvalid);
  for (const gfx::Pipeline pipeline : made_pipelines) {
    EXPECT_EQ(gfx::QueryState(pipeline), gfx::ResourceState::kInvalid);
  }
  for (const gfx::Shader shader : shaders(renderer_)) EXPECT_EQ(shader.id, 0u);
  for (const gfx::Pipeline pipeline : pipelines(renderer_)) EXPECT_EQ(pipeline.id, 0u);
}

// A horizontal segment through the middle from clip x -0.5 to 0.5 spans columns 8 to 23; its square caps add half
// the width at each end and its rows are the width about the centre line between rows 15 and 16.
TEST_F(LineRendererTest, SegmentDrawsInItsColourAndWidthWithSquareCaps) {
  struct Case {
    float width;
    int first_row;
    int last_row;
    int first_column;
    int last_column;
  };
  for (const Case& c : {Case{2.0f, 15, 16, 7, 24}, Case{4.0f, 14, 17, 6, 25}, Case{6.0f, 13, 18, 5, 26}}) {
    SCOPED_TRACE(c.width);
    const auto pixels = DrawSegment({-0.5, 0.0, 0.5}, {0.5, 0.0, 0.5}, c.width);
    for (int row = c.first_row - 1; row <= c.last_row + 1; ++row) {
      const bool inside = row >= c.first_row && row <= c.last_row;
      EXPECT_EQ(PixelAt(pixels, 16, row), inside ? kLineRedPixel : kLineBackground) << "row " << row;
    }
    for (int column = c.first_column - 1; column <= c.last_column + 1; ++column) {
      const bool inside = column >= c.first_column && column <= c.last_column;
      EXPECT_EQ(PixelAt(pixels, column, 15), inside ? kLineRedPixel : kLineBackground) << "column " << column;
    }
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(LineRendererTest, SegmentsThatDrawNothing) {
  struct Case {
    std::string name;
    cgmath::Point3<double> start;
    cgmath::Point3<double> end;
    float width;
  };
  const std::vector<Case> cases{
      {"zero width", {-0.5, 0.0, 0.5}, {0.5, 0.0, 0.5}, 0.0f},
      {"both ends in front of the near plane", {-0.5, 0.0, 1.5}, {0.5, 0.0, 1.5}, 4.0f},
      {"shorter than the smallest screen length", {0.1, 0.1, 0.5}, {0.1, 0.1, 0.5}, 4.0f},
      {"beyond the far plane without clamping", {-0.5, 0.0, -0.5}, {0.5, 0.0, -0.5}, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pixels = DrawSegment(c.start, c.end, c.width);
    for (int column = 0; column < kLineTargetSize; ++column) {
      for (int row = 0; row < kLineTargetSize; ++row) ASSERT_EQ(PixelAt(pixels, column, row), kLineBackground);
    }
  }
}

// The end at depth 1.5 lies in front of the near plane; the segment is cut where it crosses it, at clip x 0.
TEST_F(LineRendererTest, SegmentCrossingTheNearPlaneIsCutThere) {
  const auto pixels = DrawSegment({-0.5, 0.0, 0.5}, {0.5, 0.0, 1.5}, 2.0f);
  EXPECT_EQ(PixelAt(pixels, 10, 15), kLineRedPixel);
  EXPECT_EQ(PixelAt(pixels, 16, 15), kLineRedPixel);  // the square cap past the cut
  EXPECT_EQ(PixelAt(pixels, 18, 15), kLineBackground);
  EXPECT_EQ(PixelAt(pixels, 22, 15), kLineBackground);
}

// The segment at depth 0.5 lies behind what is drawn at depth 0.9.
TEST_F(LineRendererTest, OnlyDepthTestedSegmentsHideBehindNearerGeometry) {
  const std::array points{cgmath::Point3<double>{-0.5, 0.0, 0.5}, cgmath::Point3<double>{0.5, 0.0, 0.5}};
  for (bool depth_tested : {false, true}) {
    SCOPED_TRACE(depth_tested);
    const auto pixels =
        DrawLines([&] { renderer_.DrawSegments(points, kLineRed, frame_, view_, 2.0f, depth_tested, false); }, 0.9f);
    EXPECT_EQ(PixelAt(pixels, 16, 15), depth_tested ? kLineBackground : kLineRedPixel);
  }
}

TEST_F(LineRendererTest, DepthClampDrawsWhatLiesBeyondTheFarPlaneAtTheFarPlane) {
  const auto pixels = DrawSegment({-0.5, 0.0, -0.5}, {0.5, 0.0, -0.5}, 2.0f, true);
  EXPECT_EQ(PixelAt(pixels, 16, 15), kLineRedPixel);
}

// The lengths of the runs of drawn ('#') and empty ('.') pixels between the first and the last drawn one.
struct LineRuns {
  std::vector<int> drawn;
  std::vector<int> empty;
};

LineRuns LineRunLengths(const std::string& row) {
  LineRuns runs;
  const size_t first = row.find('#');
  const size_t last = row.rfind('#');
  if (first == std::string::npos) return runs;
  for (size_t i = first; i <= last;) {
    size_t j = i;
    while (j <= last && row[j] == row[i]) ++j;
    (row[i] == '#' ? runs.drawn : runs.empty).push_back(static_cast<int>(j - i));
    i = j;
  }
  return runs;
}

// Dots are two logical pixels on and four off, stretched a little by the caps that the distance along the line leaves
// out; under perspective they keep that screen length while the far end is three times as deep as the near one. The
// edge runs along the centres of row 15 from column 4 to 28.
TEST_F(LineRendererTest, DottedEdgesLeaveEvenGapsAlongTheScreenLength) {
  struct Case {
    std::string name;
    render::Matrix4 view_projection;
    cgmath::Point3<double> start;
    cgmath::Point3<double> end;
  };
  // Clip (x, y, z / 2, z): depth 1/2 everywhere, w the world z.
  const render::Matrix4 perspective{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0};
  const std::vector<Case> cases{
      {"parallel", render::kIdentityMatrix, {-0.75, 0.03125, 0.5}, {0.75, 0.03125, 0.5}},
      {"perspective", perspective, {-0.75, 0.03125, 1.0}, {2.25, 0.09375, 3.0}},
  };
  for (const Case& c : cases) {
    view_.view_projection = c.view_projection;
    const gfx::Buffer edge = MakeEdgeBuffer(c.start, c.end, kLineRed);
    for (bool dotted : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (dotted ? " dotted" : " solid"));
      const auto pixels = DrawLines(
          [&] { renderer_.DrawEdgePoints(edge, 1, frame_, view_, render::kIdentityMatrix, 2.0f, 0.0f, dotted, {}); });
      std::string row;
      for (int column = 0; column < kLineTargetSize; ++column) {
        row += PixelAt(pixels, column, 15) == kLineRedPixel ? '#' : '.';
      }
      const LineRuns runs = LineRunLengths(row);
      if (!dotted) {
        EXPECT_EQ(runs.drawn, std::vector<int>{26}) << row;
        continue;
      }
      EXPECT_GE(runs.drawn.size(), 4u) << row;
      for (int run : runs.drawn) EXPECT_TRUE(run >= 1 && run <= 3) << row;
      for (int run : runs.empty) EXPECT_TRUE(run >= 3 && run <= 5) << row;
    }
    gfx::Destroy(edge);
  }
}

// The section plane keeps the side its normal points to, clip x from 0 on, while the frame's section cuts are on.
// The edge runs along the centres of row 15, which both the wide and the hardware line cover.
TEST_F(LineRendererTest, SectionClippedLinesStopAtThePlane) {
  const gfx::Buffer edge = MakeEdgeBuffer({-0.5, 0.03125, 0.5}, {0.5, 0.03125, 0.5}, kLineRed);
  const std::array section{cgmath::Plane3<double>{.point = {0.0, 0.0, 0.0}, .normal = {1.0, 0.0, 0.0}}};
  const gfx::Buffer instance_buffer = [] {
    const std::array instance{render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt)};
    return gfx::MakeBuffer({.data = std::as_bytes(std::span(instance))});
  }();
  for (bool cuts_on : {false, true}) {
    frame_.section_cuts = cuts_on;
    for (bool instanced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "cuts " << cuts_on << " instanced " << instanced);
      const auto pixels = DrawLines([&] {
        if (instanced) {
          renderer_.DrawInstancedEdges(edge, 1, instance_buffer, 0, 1, frame_, view_, 0.0f, section);
        } else {
          renderer_.DrawEdgePoints(edge, 1, frame_, view_, render::kIdentityMatrix, 2.0f, 0.0f, false, section);
        }
      });
      EXPECT_EQ(PixelAt(pixels, 12, 15), cuts_on ? kLineBackground : kLineRedPixel);
      EXPECT_EQ(PixelAt(pixels, 20, 15), kLineRedPixel);
    }
  }
  gfx::Destroy(instance_buffer);
  gfx::Destroy(edge);
}

// Edge ends hold only where they lie: they draw the pixels that black edge points of the same edges draw, faded by
// the grey mix, from the edge asked for on. The first edge runs along row 7, the second along row 23.
TEST_F(LineRendererTest, EdgeEndsDrawAsBlackEdgePoints) {
  const cgmath::Point3<double> ends[] = {
      {-0.5, 0.53125, 0.5}, {0.5, 0.53125, 0.5}, {-0.5, -0.46875, 0.5}, {0.5, -0.46875, 0.5}};
  std::vector<drawing::EdgeEnd> edge_ends;
  std::vector<render::EdgePoint> edge_points;
  for (const cgmath::Point3<double>& end : ends) {
    const std::array<float, 3> position{static_cast<float>(end.x), static_cast<float>(end.y),
                                        static_cast<float>(end.z)};
    edge_ends.push_back({.position = position});
    edge_points.push_back({.position = position, .color = {0.0f, 0.0f, 0.0f, 1.0f}, .explicit_color = 1.0f});
  }
  const gfx::Buffer ends_buffer = gfx::MakeBuffer({.data = std::as_bytes(std::span(edge_ends))});
  const gfx::Buffer points_buffer = gfx::MakeBuffer({.data = std::as_bytes(std::span(edge_points))});
  for (const int first_edge : {0, 1}) {
    SCOPED_TRACE(first_edge);
    const auto drawn_ends = DrawLines([&] {
      renderer_.DrawEdgeEnds(ends_buffer, 2 - first_edge, frame_, view_, render::kIdentityMatrix, 2.0f, 0.5f, false, {},
                             first_edge);
    });
    const auto drawn_points = DrawLines([&] {
      renderer_.DrawEdgePoints(points_buffer, 2 - first_edge, frame_, view_, render::kIdentityMatrix, 2.0f, 0.5f, false,
                               {}, first_edge);
    });
    EXPECT_EQ(drawn_ends, drawn_points);
    EXPECT_EQ(PixelAt(drawn_ends, 16, 7), first_edge == 0 ? (LinePixel{102, 102, 102, 255}) : kLineBackground);
    EXPECT_EQ(PixelAt(drawn_ends, 16, 23), (LinePixel{102, 102, 102, 255}));
  }
  gfx::Destroy(points_buffer);
  gfx::Destroy(ends_buffer);
}

// One edge drawn for two placements, the second half a clip unit lower.
TEST_F(LineRendererTest, InstancedEdgesDrawOncePerPlacementFadedByTheGreyMix) {
  const gfx::Buffer edge = MakeEdgeBuffer({-0.5, 0.09375, 0.5}, {0.5, 0.09375, 0.5}, kLineRed);
  const std::array instances{
      render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt),
      render::MakePlacementInstance(cgmath::Affine3<double>::Translation({0.0, -0.5, 0.0}), std::nullopt)};
  const gfx::Buffer instance_buffer = gfx::MakeBuffer({.data = std::as_bytes(std::span(instances))});
  struct Case {
    float grey_mix;
    LinePixel expected;
  };
  for (const Case& c : {Case{0.0f, kLineRedPixel}, Case{1.0f, {204, 204, 204, 255}}}) {
    SCOPED_TRACE(c.grey_mix);
    const auto pixels =
        DrawLines([&] { renderer_.DrawInstancedEdges(edge, 1, instance_buffer, 0, 2, frame_, view_, c.grey_mix, {}); });
    // Clip y 0.09375 is the centre of row 14; lowered by 0.5, of row 22.
    EXPECT_EQ(PixelAt(pixels, 16, 14), c.expected);
    EXPECT_EQ(PixelAt(pixels, 16, 22), c.expected);
    EXPECT_EQ(PixelAt(pixels, 16, 18), kLineBackground);
  }
  gfx::Destroy(instance_buffer);
  gfx::Destroy(edge);
}

// Edges of one colour drawn with that colour from the block look exactly as when each point carries it, faded or
// not, clipped or not; edges of a translucent colour blend the same too.
TEST_F(LineRendererTest, EdgesOfASharedColourDrawTheSamePixelsAsEdgesCarryingIt) {
  const std::array section{cgmath::Plane3<double>{.point = {0.0, 0.0, 0.0}, .normal = {1.0, 0.0, 0.0}}};
  const std::array instances{
      render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt),
      render::MakePlacementInstance(cgmath::Affine3<double>::Translation({0.25, -0.5, 0.0}), std::nullopt)};
  const gfx::Buffer instance_buffer = gfx::MakeBuffer({.data = std::as_bytes(std::span(instances))});
  struct Case {
    const char* name;
    std::array<float, 4> color;
    float grey_mix;
    bool clipped;
  };
  const std::vector<Case> cases{
      {"red", kLineRed, 0.0f, false},
      {"faded", {0.1f, 0.6f, 0.3f, 1.0f}, 0.35f, false},
      {"grey", {0.1f, 0.6f, 0.3f, 1.0f}, 1.0f, false},
      {"clipped", {0.9f, 0.2f, 0.7f, 1.0f}, 0.2f, true},
      {"translucent", {0.2f, 0.4f, 1.0f, 0.5f}, 0.5f, false},
  };
  frame_.section_cuts = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gfx::Buffer edge = MakeEdgeBuffer({-0.75, 0.09375, 0.5}, {0.75, 0.40625, 0.5}, c.color);
    const std::span<const cgmath::Plane3<double>> planes =
        c.clipped ? std::span<const cgmath::Plane3<double>>(section) : std::span<const cgmath::Plane3<double>>();
    const auto draw = [&](std::optional<std::array<float, 4>> shared) {
      return DrawLines([&] {
        renderer_.DrawInstancedEdges(edge, 1, instance_buffer, 0, 2, frame_, view_, c.grey_mix, planes, shared);
      });
    };
    const std::vector<uint8_t> carried = draw(std::nullopt);
    ASSERT_NE(carried, DrawLines([] {})) << "the edges drew nothing";
    EXPECT_EQ(draw(c.color), carried);
    gfx::Destroy(edge);
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
  gfx::Destroy(instance_buffer);
}

// An opaque edge of one colour is drawn without blending; where it crosses a translucent edge on a grey ground it
// must leave the samples blending would, single-sampled and multisampled alike.
TEST_F(LineRendererTest, OpaqueSharedColourEdgesLeaveTheSamplesBlendingWould) {
  constexpr std::array<float, 4> kTranslucent{0.2f, 0.4f, 1.0f, 0.5f};
  constexpr std::array<float, 4> kOpaque{0.9f, 0.3f, 0.1f, 1.0f};
  const std::array instances{render::MakePlacementInstance(cgmath::Affine3<double>{}, std::nullopt)};
  const gfx::Buffer instance_buffer = gfx::MakeBuffer({.data = std::as_bytes(std::span(instances))});
  const gfx::Buffer under = MakeEdgeBuffer({-0.75, 0.09375, 0.5}, {0.75, 0.40625, 0.5}, kTranslucent);
  const gfx::Buffer over = MakeEdgeBuffer({-0.5, 0.6, 0.5}, {0.5, -0.1, 0.5}, kOpaque);
  for (const int samples : {1, 4}) {
    SCOPED_TRACE(samples);
    render::LineRenderer renderer;
    ASSERT_TRUE(renderer.Create(samples, render::ClipDepthZeroToOne()).has_value());
    const gfx_test::ColorTarget target = gfx_test::MakeColorTarget(kLineTargetSize, kLineTargetSize, samples, true);
    const auto draw = [&](bool with_over, std::optional<std::array<float, 4>> over_shared) {
      gfx::PassAction action;
      action.colors[0] = {.load = gfx::LoadAction::kClear, .clear_value = {0.5f, 0.5f, 0.5f, 1.0f}};
      action.depth = {.load = gfx::LoadAction::kClear, .clear_value = 0.0f};
      gfx::BeginPass(target.Pass(action));
      renderer.DrawInstancedEdges(under, 1, instance_buffer, 0, 1, frame_, view_, 0.0f, {}, kTranslucent);
      if (with_over) renderer.DrawInstancedEdges(over, 1, instance_buffer, 0, 1, frame_, view_, 0.0f, {}, over_shared);
      gfx::EndPass();
      auto pixels = gfx::ReadPixels(target.ReadImage());
      EXPECT_TRUE(pixels.has_value());
      return pixels.value_or(std::vector<uint8_t>{});
    };
    const std::vector<uint8_t> blended = draw(true, std::nullopt);
    ASSERT_NE(blended, draw(false, std::nullopt)) << "the opaque edge drew nothing";
    EXPECT_EQ(draw(true, kOpaque), blended);
    renderer.Destroy();
    target.Release();
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
  gfx::Destroy(over);
  gfx::Destroy(under);
  gfx::Destroy(instance_buffer);
}

TEST_F(LineRendererTest, CreationWithoutADeviceFailsWithARendererErrorAndKeepsNothing) {
  renderer_.Destroy();
  gfx::Shutdown();
  render::LineRenderer renderer;
  const auto created = renderer.Create(1, render::ClipDepthZeroToOne());
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), (drawing::SceneError{.code = drawing::SceneError::kRenderer,
                                                  .message = "failed to create the line shader"}));
  EXPECT_EQ(renderer.lines_shader.id, 0u);
}

TEST_F(LineRendererTest, DestroyLeavesNoIdsAndIsSafeAfterTheDeviceIsGone) {
  gfx::Shutdown();
  renderer_.Destroy();
  for (gfx::Pipeline pipeline :
       {renderer_.world_line_pipeline, renderer_.screen_line_pipeline, renderer_.edge_point_line_pipeline,
        renderer_.instanced_edge_pipeline, renderer_.opaque_plain_shared_color_edge_pipeline}) {
    EXPECT_EQ(pipeline.id, 0u);
  }
  EXPECT_EQ(renderer_.lines_shader.id, 0u);
  EXPECT_EQ(renderer_.model_lines_shader.id, 0u);
}

TEST(LineSegmentInstancesTest, OneInstanceInTheLinesOwnColourPerPairOfPoints) {
  const std::array<float, 4> color{0.25f, 0.5f, 0.75f, 1.0f};
  const std::vector<cgmath::Point3<double>> points{{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {-1.5, 0.0, 2.5}};
  const auto instances = render::MakeLineSegmentInstances(points, color);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].start, (std::array{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(instances[0].end, (std::array{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(instances[0].color, color);
  EXPECT_EQ(instances[0].explicit_color, 1.0f);
  EXPECT_TRUE(render::MakeLineSegmentInstances(std::span(points).first(1), color).empty());
}

TEST(ModelLinesOptionsTest, DepthOffsetsByCameraAndClipDepthRange) {
  struct Case {
    bool perspective;
    bool zero_to_one;
    render::Vec4 expected;
  };
  for (const Case& c : {Case{true, true, {0.5f, 1e-6f, 0.0f, 0.0f}}, Case{false, true, {0.5f, 0.0f, 5e-7f, 0.0f}},
                        Case{true, false, {0.5f, 0.0f, 1e-6f, 0.0f}}, Case{false, false, {0.5f, 0.0f, 1e-6f, 0.0f}}}) {
    EXPECT_EQ(render::ModelLinesOptions(0.5f, c.perspective, c.zero_to_one), c.expected)
        << c.perspective << c.zero_to_one;
  }
}

}  // namespace
