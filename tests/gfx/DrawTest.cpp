// Drawing headless and reading the pixels back: clears, triangles, instancing and reversed depth.
#include "GfxTestSupport.h"

namespace gfx_test {
namespace {

using DrawTest = GfxTest;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};

// A triangle around (cx, cy) in device coordinates, at depth z.
std::vector<ColoredVertex> Triangle(float cx, float cy, float half, float z, std::array<float, 4> c) {
  // Bottom left, bottom right, top: counter-clockwise with y up, which the culling test relies on.
  // `half` is half of both width and height, so (0, 0.5) with 0.4 spans x from -0.4 to 0.4 and y
  // from 0.1 to 0.9.
  return {{cx - half, cy - half, z, c[0], c[1], c[2], c[3]},
          {cx + half, cy - half, z, c[0], c[1], c[2], c[3]},
          {cx, cy + half, z, c[0], c[1], c[2], c[3]}};
}

// The handles a simple draw needs. There is no destructor, so a test ends by calling Release
// itself.
struct DrawSetup {
  gfx::Shader shader;
  gfx::Pipeline pipeline;
  ColorTarget target;

  void Release() const {
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    target.Release();
  }
};

// Builds a single-sampled setup whose target has a depth attachment, whether or not `depth` makes
// use of it. An invalid pipeline is reported here as a failure, but the test goes on.
DrawSetup MakeDrawSetup(gfx::DepthState depth = {}) {
  DrawSetup setup;
  setup.shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(setup.shader, 1);
  desc.depth = depth;
  setup.pipeline = gfx::MakePipeline(desc);
  setup.target = MakeColorTarget(kTargetSize, kTargetSize, 1, true);
  EXPECT_EQ(gfx::QueryState(setup.pipeline), gfx::ResourceState::kValid);
  return setup;
}

TEST_F(DrawTest, ClearColourIsReadBackInRgbaOrder) {
  // Width and height differ, so that mixing them up would show.
  ColorTarget target = MakeColorTarget(4, 3, 1, false);
  gfx::BeginPass(target.Pass(ClearTo({0.2f, 0.4f, 0.6f, 1.0f})));
  gfx::EndPass();
  auto pixels = gfx::ReadPixels(target.image);
  ASSERT_TRUE(pixels.has_value()) << pixels.error();
  ASSERT_EQ(pixels->size(), 4u * 3u * 4u);
  // The channels are 0.2, 0.4 and 0.6 of 255, all different, so swapped red and blue would read
  // 153, 102, 51. Column 3 of row 2 is the last pixel of the image.
  EXPECT_EQ(PixelAt(*pixels, 4, 3, 2), (Rgba{51, 102, 153, 255}));
  target.Release();
}

TEST_F(DrawTest, TriangleShowsItsColourAtItsCentreAndRowsStartAtTheTop) {
  DrawSetup setup = MakeDrawSetup();
  // In the upper half of the target only.
  auto pixels =
      DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, Triangle(0.0f, 0.5f, 0.4f, 0.5f, {1, 0, 0, 1}));
  // Row 8 is at device y = 1 - 2 * 8.5 / 32 = 0.47, inside the triangle's 0.1 to 0.9. Row 24
  // mirrors it at -0.53, so an image stored bottom row first would swap these two results.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 4), kRed);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, 3 * kTargetSize / 4), kBlack);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 1, 1), kBlack);
  EXPECT_TRUE(log_.empty()) << log_.front();
  setup.Release();
}

TEST_F(DrawTest, InstancesAreMovedByTheirOwnOffsets) {
  DrawSetup setup = MakeDrawSetup();
  // Four floats make two instances, at x = -0.5 and x = 0.5. Each triangle is 0.4 wide, so they
  // cover -0.7 to -0.3 and 0.3 to 0.7 and leave the centre column free.
  auto pixels = DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline,
                            Triangle(0.0f, 0.0f, 0.2f, 0.5f, {0, 1, 0, 1}), {-0.5f, 0.0f, 0.5f, 0.0f});
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 4, kTargetSize / 2), kGreen);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, 3 * kTargetSize / 4, kTargetSize / 2), kGreen);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kBlack);
  setup.Release();
}

// The stats count the draws that reach the device: a draw of nothing, or one after refused bindings, is not one.
TEST_F(DrawTest, DrawStatsCountTheDrawsOfThePassAndStartAgainWithTheNext) {
  DrawSetup setup = MakeDrawSetup();
  const std::vector<ColoredVertex> triangle = Triangle(0.0f, 0.0f, 0.2f, 0.5f, {0, 1, 0, 1});
  const std::vector<float> offsets{-0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
  // The other draw calls are copies of this one and share its buffers, which is why the buffers
  // are destroyed once, through `three`, at the end.
  DrawCall three{.element_count = 3, .instance_count = 3};
  three.bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(triangle)});
  three.bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(offsets)});
  DrawCall one = three;
  one.instance_count = 1;
  DrawCall empty = three;
  empty.element_count = 0;
  DrawCall unbound = three;
  // Slot 1 feeds the per-instance offsets the pipeline's layout asks for, so leaving it unset gets
  // the bindings refused.
  unbound.bindings.vertex_buffers[1] = {};

  DrawInPass(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, {three, one, empty, unbound});
  // Counted are `three` and `one`: 2 draws with 3 + 1 = 4 instances. The figures can still be read
  // after the pass has ended.
  EXPECT_EQ(gfx::QueryDrawStats(), (gfx::DrawStats{.draw_calls = 2, .instances = 4}));
  log_.clear();

  gfx::BeginPass(setup.target.Pass(ClearTo({0, 0, 0, 1})));
  // Asked inside the new pass before any draw, so the zeros come from beginning the pass.
  EXPECT_EQ(gfx::QueryDrawStats(), gfx::DrawStats{});
  gfx::EndPass();
  for (gfx::Buffer buffer : {three.bindings.vertex_buffers[0], three.bindings.vertex_buffers[1]}) gfx::Destroy(buffer);
  setup.Release();
}

// A buffer given as pieces holds them one after another, empty pieces taking no place: the vertices split across
// pieces draw the triangle they draw as one array.
TEST_F(DrawTest, BufferMadeOfPiecesHoldsThemInOrder) {
  DrawSetup setup = MakeDrawSetup();
  const std::vector<ColoredVertex> triangle = Triangle(0.0f, 0.5f, 0.4f, 0.5f, {1, 0, 0, 1});
  const std::vector<float> offset{0.0f, 0.0f};
  const std::span<const std::byte> whole = Bytes(triangle);
  // The first vertex, an empty piece, then the other two vertices. An empty piece that took up
  // room would shift the later vertices and change the picture.
  const std::span<const std::byte> pieces[] = {
      whole.first(sizeof(ColoredVertex)), {}, whole.subspan(sizeof(ColoredVertex))};
  DrawCall draw{.element_count = 3};
  draw.bindings.vertex_buffers[0] = gfx::MakeBuffer({.pieces = pieces, .label = "test-pieces"});
  draw.bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(offset)});
  // Stops the test here, since the image comparison below means nothing without a valid buffer.
  ASSERT_EQ(gfx::QueryState(draw.bindings.vertex_buffers[0]), gfx::ResourceState::kValid);

  const auto pieced = DrawInPass(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, {draw});
  const auto joined = DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, triangle, offset);
  // Needed beside the comparison below, which two equally blank images would pass as well.
  EXPECT_EQ(PixelAt(pieced, kTargetSize, kTargetSize / 2, kTargetSize / 4), kRed);
  EXPECT_EQ(pieced, joined);

  // Pieces that add up to no bytes make no buffer: the handle comes back failed and a message is
  // logged.
  const std::span<const std::byte> empty_pieces[] = {{}, {}};
  const gfx::Buffer nothing = gfx::MakeBuffer({.pieces = empty_pieces, .label = "test-empty-pieces"});
  EXPECT_EQ(gfx::QueryState(nothing), gfx::ResourceState::kFailed);
  EXPECT_FALSE(log_.empty());
  log_.clear();
  for (gfx::Buffer buffer : {draw.bindings.vertex_buffers[0], draw.bindings.vertex_buffers[1], nothing}) {
    gfx::Destroy(buffer);
  }
  setup.Release();
}

// Depth is cleared to 0 and the nearer surface has the larger depth; the draw order must not matter.
TEST_F(DrawTest, ReversedDepthKeepsTheNearerOfTwoTriangles) {
  struct Case {
    const char* name;
    bool near_first;
  };
  for (const Case& c : {Case{"near drawn first", true}, Case{"near drawn last", false}}) {
    SCOPED_TRACE(c.name);
    // With a clear to 0 and a greater-or-equal test, near first means the far triangle fails with
    // 0.1 >= 0.9; near last means the near one passes with 0.9 >= 0.1. Depth writes must be on, or
    // the second triangle would have only the cleared 0 to compare with.
    DrawSetup setup = MakeDrawSetup({.compare = gfx::CompareFunc::kGreaterEqual, .write_enabled = true});
    std::vector<ColoredVertex> near = Triangle(0.0f, 0.0f, 0.8f, 0.9f, {1, 0, 0, 1});
    std::vector<ColoredVertex> far = Triangle(0.0f, 0.0f, 0.8f, 0.1f, {0, 1, 0, 1});
    std::vector<ColoredVertex> vertices = c.near_first ? near : far;
    // Both conditionals yield the vector itself and not a copy, so the begin and end iterators
    // belong together. `vertices` is a copy, so growing it leaves `near` and `far` as they were.
    vertices.insert(vertices.end(), (c.near_first ? far : near).begin(), (c.near_first ? far : near).end());
    auto pixels = DrawColored(setup.target, ClearTo({0, 0, 0, 1}, 0.0f), setup.pipeline, vertices);
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kRed);
    setup.Release();
  }
}

// A flush hands the draws so far to the driver mid-pass: the pipeline, bindings, uniforms and the depth written
// before it still hold for the draws after it, which need nothing applied again.
TEST_F(DrawTest, FlushInsideAPassKeepsItsStateAndWhatWasDrawn) {
  DrawSetup setup = MakeDrawSetup({.compare = gfx::CompareFunc::kGreaterEqual, .write_enabled = true});
  std::vector<ColoredVertex> vertices = Triangle(0.0f, 0.0f, 0.8f, 0.9f, {1, 0, 0, 1});
  const std::vector<ColoredVertex> far = Triangle(0.0f, 0.0f, 0.8f, 0.1f, {0, 1, 0, 1});
  const std::vector<ColoredVertex> aside = Triangle(0.6f, 0.6f, 0.2f, 0.5f, {0, 1, 0, 1});
  // The vertex order sets the draw ranges below: 0 to 2 near red, 3 to 5 far green, 6 to 8 the
  // green one set aside.
  vertices.insert(vertices.end(), far.begin(), far.end());
  vertices.insert(vertices.end(), aside.begin(), aside.end());
  const std::vector<float> offset{0.0f, 0.0f};
  gfx::Bindings bindings;
  bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(vertices)});
  bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(offset)});

  gfx::BeginPass(setup.target.Pass(ClearTo({0, 0, 0, 1}, 0.0f)));
  gfx::ApplyPipeline(setup.pipeline);
  gfx::ApplyBindings(bindings);
  const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 1.0f};
  gfx::ApplyUniforms(0, Bytes(white));
  gfx::Draw(0, 3, 1);
  gfx::Flush();
  // Six vertices: the far triangle, which the depth written before the flush must reject, and the
  // one set aside, which must appear.
  gfx::Draw(3, 6, 1);
  gfx::EndPass();
  const auto pixels = gfx::ReadPixels(setup.target.ReadImage());
  ASSERT_TRUE(pixels.has_value()) << pixels.error();
  // Red here means that the near depth of 0.9 outlived the flush; otherwise the far green triangle
  // would have covered it.
  EXPECT_EQ(PixelAt(*pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kRed);
  // Integer division gives column 128 / 5 = 25 and row 32 / 5 = 6, both about 0.59 in device
  // coordinates and so inside the triangle around (0.6, 0.6). The large red one is too narrow at
  // that height to reach it.
  EXPECT_EQ(PixelAt(*pixels, kTargetSize, 4 * kTargetSize / 5, kTargetSize / 5), kGreen);
  EXPECT_TRUE(log_.empty()) << log_.front();
  // Runs over all the slots, including those that were never given a buffer.
  for (gfx::Buffer buffer : bindings.vertex_buffers) gfx::Destroy(buffer);
  setup.Release();
}

TEST_F(DrawTest, CullingFollowsTheWinding) {
  struct Case {
    const char* name;
    gfx::FaceWinding winding;
    Rgba expected;
  };
  // The test triangle runs counter-clockwise on screen.
  for (const Case& c : {Case{"counter-clockwise front kept", gfx::FaceWinding::kCounterClockwise, kRed},
                        Case{"clockwise front culled", gfx::FaceWinding::kClockwise, kBlack}}) {
    SCOPED_TRACE(c.name);
    gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
    gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
    // Back faces are dropped, so naming clockwise as the front turns the same triangle into a back
    // face and leaves the black clear colour.
    desc.cull_mode = gfx::CullMode::kBack;
    desc.face_winding = c.winding;
    gfx::Pipeline pipeline = gfx::MakePipeline(desc);
    ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
    auto pixels = DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 0, 0, 1}));
    EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), c.expected);
    gfx::Destroy(pipeline);
    gfx::Destroy(shader);
    target.Release();
  }
}

TEST_F(DrawTest, BlendingMixesWithWhatIsThere) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  // Red over blue at alpha 0.5: red = 1 * 0.5 + 0 * 0.5 and blue = 0 * 0.5 + 1 * 0.5, both 0.5.
  // Alpha has factors of its own and stays at 0.5 + 1 * 0.5 = 1.
  desc.color.blend = {.enabled = true,
                      .src_rgb = gfx::BlendFactor::kSrcAlpha,
                      .dst_rgb = gfx::BlendFactor::kOneMinusSrcAlpha,
                      .src_alpha = gfx::BlendFactor::kOne,
                      .dst_alpha = gfx::BlendFactor::kOneMinusSrcAlpha};
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  auto pixels = DrawColored(target, ClearTo({0, 0, 1, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 0, 0, 0.5f}));
  Rgba centre = PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2);
  // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance.
  EXPECT_NEAR(centre.r, 128, 1);
  EXPECT_NEAR(centre.b, 128, 1);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

TEST_F(DrawTest, ColourWriteMaskKeepsMaskedChannels) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  desc.color.write_mask = gfx::kColorMaskR | gfx::kColorMaskA;
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  auto pixels = DrawColored(target, ClearTo({0, 0, 1, 1}), pipeline, Triangle(0.0f, 0.0f, 0.8f, 0.5f, {1, 1, 0, 1}));
  // Yellow is drawn over blue. Red is written, while green keeps the cleared 0 and blue the
  // cleared 255, giving magenta; with no mask the result would be yellow.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), (Rgba{255, 0, 255, 255}));
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

// Under reversed depth a positive bias pulls a surface towards the eye, so a coplanar second triangle passes a
// strict depth test only with it.
TEST_F(DrawTest, DepthBiasDecidesBetweenCoplanarTriangles) {
  struct Case {
    const char* name;
    float bias;
    float slope;
    Rgba expected;
  };
  // Without bias the second triangle has the same depth as the first, and strictly greater fails,
  // so red stays. Either kind of bias lifts the green one above it.
  for (const Case& c : {Case{"no bias", 0.0f, 0.0f, kRed}, Case{"constant bias", 1.0f, 0.0f, kGreen},
                        Case{"slope bias on a slanted pair", 0.0f, 2.0f, kGreen}}) {
    SCOPED_TRACE(c.name);
    gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
    gfx::PipelineDesc first_desc = ColoredPipelineDesc(shader, 1);
    first_desc.depth = {.compare = gfx::CompareFunc::kGreater, .write_enabled = true};
    // A copy, so the two pipelines differ in nothing but the bias.
    gfx::PipelineDesc second_desc = first_desc;
    second_desc.depth.bias = c.bias;
    second_desc.depth.bias_slope_scale = c.slope;
    gfx::Pipeline first = gfx::MakePipeline(first_desc);
    gfx::Pipeline second = gfx::MakePipeline(second_desc);
    ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, true);
    // Slanted in depth so that the slope term has something to scale.
    auto slanted = [](std::array<float, 4> color) {
      // Depth runs from 0.2 on the left to 0.8 on the right, z = 0.5 + x / 3. Both triangles use
      // the same positions, so their depths agree at each pixel before the bias.
      return std::vector<ColoredVertex>{{-0.9f, -0.9f, 0.2f, color[0], color[1], color[2], color[3]},
                                        {0.9f, -0.9f, 0.8f, color[0], color[1], color[2], color[3]},
                                        {0.0f, 0.9f, 0.5f, color[0], color[1], color[2], color[3]}};
    };
    const std::vector<ColoredVertex> red = slanted({1, 0, 0, 1});
    const std::vector<ColoredVertex> green = slanted({0, 1, 0, 1});
    const std::vector<float> no_offset{0, 0};
    DrawCall red_draw{.element_count = 3};
    red_draw.bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(red)});
    red_draw.bindings.vertex_buffers[1] = gfx::MakeBuffer({.data = Bytes(no_offset)});
    // Copied to share the instance buffer in slot 1; only the vertex buffer is replaced. The
    // clean-up below therefore destroys three buffers, not four.
    DrawCall green_draw = red_draw;
    green_draw.bindings.vertex_buffers[0] = gfx::MakeBuffer({.data = Bytes(green)});

    gfx::BeginPass(target.Pass(ClearTo({0, 0, 0, 1}, 0.0f)));
    const std::array<float, 4> white{1, 1, 1, 1};
    // Two pipelines in a single pass, which DrawInPass cannot do as it takes one. Red goes first,
    // because its depth must be in place when green is tested.
    for (auto [pipeline, draw] : {std::pair{first, red_draw}, std::pair{second, green_draw}}) {
      gfx::ApplyPipeline(pipeline);
      gfx::ApplyBindings(draw.bindings);
      gfx::ApplyUniforms(0, Bytes(white));
      gfx::Draw(0, 3, 1);
    }
    gfx::EndPass();
    auto pixels = gfx::ReadPixels(target.image);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(PixelAt(*pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), c.expected);
    for (gfx::Buffer buffer : {red_draw.bindings.vertex_buffers[0], red_draw.bindings.vertex_buffers[1],
                               green_draw.bindings.vertex_buffers[0]}) {
      gfx::Destroy(buffer);
    }
    gfx::Destroy(first);
    gfx::Destroy(second);
    gfx::Destroy(shader);
    target.Release();
  }
}

// Section planes clip through gl_ClipDistance, which draws only when the shader declares it.
TEST_F(DrawTest, ClipDistanceCutsAwayTheNegativeSide) {
  gfx::ShaderDesc shader_desc = ColoredShaderDesc();
  // 13 is the length of "void main() {". The text must occur exactly so in the shared shader
  // source: if it were not found, replace would throw std::out_of_range.
  shader_desc.vertex_source.replace(shader_desc.vertex_source.find("void main() {"), 13,
                                    "void main() {\n  gl_ClipDistance[0] = position.x;");
  // Goes with the one gl_ClipDistance element written above.
  shader_desc.clip_distances = 1;
  gfx::Shader shader = gfx::MakeShader(shader_desc);
  gfx::Pipeline pipeline = gfx::MakePipeline(ColoredPipelineDesc(shader, 1));
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  auto pixels = DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, Triangle(0.0f, 0.0f, 0.9f, 0.5f, {1, 0, 0, 1}));
  // Columns 12 and 20 of row 20 are at device x = -0.22 and 0.28, and the triangle reaches about
  // 0.59 to either side at that height. Both pixels would be red without clipping, so the black
  // one is due to the negative distance.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2 - 4, kTargetSize / 2 + 4), kBlack);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2 + 4, kTargetSize / 2 + 4), kRed);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

TEST_F(DrawTest, LinesDrawBetweenTheirPoints) {
  gfx::Shader shader = gfx::MakeShader(ColoredShaderDesc());
  gfx::PipelineDesc desc = ColoredPipelineDesc(shader, 1);
  desc.primitive = gfx::PrimitiveType::kLines;
  gfx::Pipeline pipeline = gfx::MakePipeline(desc);
  ColorTarget target = MakeColorTarget(kTargetSize, kTargetSize, 1, false);
  // A horizontal line through the middle of row 8 (device y = 1 - 2 * 8.5 / 32).
  float y = 1.0f - 2.0f * 8.5f / kTargetSize;
  auto pixels =
      DrawColored(target, ClearTo({0, 0, 0, 1}), pipeline, {{-1.0f, y, 0.5f, 0, 1, 0, 1}, {1.0f, y, 0.5f, 0, 1, 0, 1}});
  // The line should fill row 8; row 10 is checked two rows away from it.
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, 8), kGreen);
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, 10), kBlack);
  gfx::Destroy(pipeline);
  gfx::Destroy(shader);
  target.Release();
}

// Attachments that do not fit together refuse the whole pass: no clear, no draw, and the next pass works.
TEST_F(DrawTest, PassWithMismatchedAttachmentsLeavesTheTargetAlone) {
  DrawSetup setup = MakeDrawSetup();
  // Gives the target a known blue, which neither the black clear nor the red triangle of the
  // refused pass could produce.
  gfx::BeginPass(setup.target.Pass(ClearTo({0, 0, 1, 1})));
  gfx::EndPass();
  // Half the colour image's size in each direction, which is what makes the attachments unfit for
  // each other.
  gfx::Image small_depth = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                                           .width = kTargetSize / 2,
                                           .height = kTargetSize / 2,
                                           .format = gfx::PixelFormat::kDepth});
  gfx::View small_depth_view = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = small_depth});
  // Copies handles, not images: it shares the colour image with setup.target, so the blue can be
  // read through it. It must not be released as well; the small depth image and view are destroyed
  // on their own below.
  ColorTarget mismatched = setup.target;
  mismatched.depth_view = small_depth_view;

  auto pixels =
      DrawColored(mismatched, ClearTo({0, 0, 0, 1}), setup.pipeline, Triangle(0.0f, 0.0f, 0.9f, 0.5f, {1, 0, 0, 1}));
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), (Rgba{0, 0, 255, 255}));
  EXPECT_FALSE(log_.empty());
  pixels =
      DrawColored(setup.target, ClearTo({0, 0, 0, 1}), setup.pipeline, Triangle(0.0f, 0.0f, 0.9f, 0.5f, {1, 0, 0, 1}));
  EXPECT_EQ(PixelAt(pixels, kTargetSize, kTargetSize / 2, kTargetSize / 2), kRed);
  gfx::Destroy(small_depth_view);
  gfx::Destroy(small_depth);
  setup.Release();
}

}  // namespace
}  // namespace gfx_test
