// Component instances end to end: mirrored placements keep their front faces, camera-facing components turn toward
// the viewer unless edited, and the axes go over the model only while a context is open.
#include <array>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "detail/RendererState.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using end_to_end::Near;
using gfx_test::Rgba;
using InstancesAffine = cgmath::Affine3<double>;

// Red, lit head-on by the headlight.
constexpr Rgba kInstancesLitRed{241, 0, 0, 255};

class EndToEndInstancesTest : public EndToEndTest {};

TEST_F(EndToEndInstancesTest, MirroredInstanceShowsItsLitFrontFace) {
  // One red unit square placed plainly at x = -2 and mirrored in x at x = 2.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  const model::ComponentDefinition square = builder.AddComponentDefinition("square");
  model::test::AddPolygonFace(builder, square.GetEntities(), {model::test::Square(-0.5, -0.5, 1)}, red);
  builder.AddComponentInstance(root, "plain", square, InstancesAffine::Translation({-2, 0, 0}), std::nullopt, false);
  builder.AddComponentInstance(root, "mirrored", square, InstancesAffine{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}},
                               std::nullopt, false);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  const std::vector<uint8_t> pixels = Render(Frame(model, {0, 0, 10}));
  // About 7.7 pixels per unit: the instances' centres are near columns 16 and 47.
  EXPECT_TRUE(Near(At(pixels, 16, kViewSize / 2), kInstancesLitRed)) << At(pixels, 16, kViewSize / 2);
  EXPECT_TRUE(Near(At(pixels, 47, kViewSize / 2), kInstancesLitRed)) << At(pixels, 47, kViewSize / 2);
}

TEST_F(EndToEndInstancesTest, CameraFacingComponentTurnsUnlessItIsBeingEdited) {
  // A red square standing in the xz plane with its front toward -y, seen from +x: edge-on unless it turns.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  const model::ComponentDefinition board = builder.AddComponentDefinition("board");
  builder.SetDefinitionFacingCamera(board, true);
  model::test::AddPolygonFace(builder, board.GetEntities(),
                              {{{-0.5, 0, -0.5}, {0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5}}}, red);
  const model::ComponentInstance instance =
      builder.AddComponentInstance(root, "board", board, InstancesAffine{}, std::nullopt, false);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {10, 0, 0}, {0, 0, 0}, {0, 0, 1});
  // Two pixels right of the middle: inside the turned square, beside the edge-on one.
  const std::vector<uint8_t> turned = Render(frame);
  EXPECT_TRUE(Near(At(turned, kViewSize / 2 + 2, kViewSize / 2), kInstancesLitRed))
      << At(turned, kViewSize / 2 + 2, kViewSize / 2);

  // The turned placements are rebuilt only for another camera or active path.
  const auto facing_buffer = [&] { return renderer_.State().uploaded_scene->facing_placement_buffer.Get().id; };
  const uint32_t built = facing_buffer();
  EXPECT_NE(built, 0u);
  Render(frame);
  EXPECT_EQ(facing_buffer(), built);

  frame.active_path_steps = {instance.GetId()};
  const std::vector<uint8_t> edited = Render(frame);
  EXPECT_NE(facing_buffer(), built);
  EXPECT_EQ(At(edited, kViewSize / 2 + 2, kViewSize / 2).r, At(edited, 2, kViewSize / 2).r);
}

TEST_F(EndToEndInstancesTest, AxesGoUnderTheModelAtTheTopLevelAndOverItInsideAGroup) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
  const model::ComponentDefinition contents = builder.AddComponentDefinition("contents");
  model::test::AddPolygonFace(builder, contents.GetEntities(), {model::test::Square(-1, -1, 2)}, red);
  const model::Group group = builder.AddGroup(root, "", contents, {}, std::nullopt, false);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  frame.axes = true;

  // The x axis runs right from the middle, across the square up to column 39.
  const auto axis_pixels_over_face = [](const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (int y = kViewSize / 2 - 1; y <= kViewSize / 2; ++y) {
      for (int x = kViewSize / 2 + 1; x <= kViewSize / 2 + 6; ++x) count += !Near(At(pixels, x, y), kInstancesLitRed);
    }
    return count;
  };
  EXPECT_EQ(axis_pixels_over_face(Render(frame)), 0);
  frame.active_path_steps = {group.GetId()};
  EXPECT_GT(axis_pixels_over_face(Render(frame)), 0);
}

TEST_F(EndToEndInstancesTest, FacesOutsideTheEditedGroupFadeTowardGrey) {
  // A red square in the root beside an empty group that is being edited.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  model::test::AddPolygonFace(builder, root, {model::test::Square(-1, -1, 2)},
                              builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f}));
  const model::ComponentDefinition contents = builder.AddComponentDefinition("contents");
  const model::Group group = builder.AddGroup(root, "", contents, {}, std::nullopt, false);
  const model::Model model = end_to_end::BuildModel(builder);
  Upload(model);
  drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
  EXPECT_TRUE(Near(At(Render(frame), kViewSize / 2, kViewSize / 2), kInstancesLitRed));
  frame.active_path_steps = {group.GetId()};
  // 65% of the way to grey 0.8.
  const Rgba faded = At(Render(frame), kViewSize / 2, kViewSize / 2);
  EXPECT_TRUE(Near(faded, {217, 133, 133, 255})) << faded;
}

// Placements of one mesh painted in plain colours draw in one surface draw, each in its own colour: the view of
// three differently painted squares issues as many draws as the view of one.
TEST_F(EndToEndInstancesTest, PlacementsPaintedInPlainColoursShareOneDrawAndKeepTheirColours) {
  const std::array<std::array<float, 4>, 3> colours{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}};
  const auto painted_squares = [&](size_t count) {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const model::ComponentDefinition square = builder.AddComponentDefinition("square");
    model::test::AddPolygonFace(builder, square.GetEntities(), {model::test::Square(-0.5, -0.5, 1)});
    for (size_t i = 0; i < count; ++i) {
      const auto& [r, g, b, a] = colours[i];
      const model::Material paint = builder.AddMaterial("paint " + std::to_string(i), {r, g, b, a});
      builder.AddComponentInstance(root, "square", square,
                                   InstancesAffine::Translation({2.0 * static_cast<double>(i) - 2.0, 0, 0}), paint,
                                   false);
    }
    return end_to_end::BuildModel(builder);
  };

  const model::Model one = painted_squares(1);
  Upload(one);
  Render(Frame(one, {0, 0, 10}));
  const gfx::DrawStats one_square = gfx::QueryDrawStats();

  const model::Model three = painted_squares(3);
  Upload(three);
  const std::vector<uint8_t> pixels = Render(Frame(three, {0, 0, 10}));
  const gfx::DrawStats three_squares = gfx::QueryDrawStats();
  EXPECT_EQ(three_squares.draw_calls, one_square.draw_calls);
  EXPECT_GT(three_squares.instances, one_square.instances);

  // About 7.7 pixels per unit: the squares' centres are near columns 16, 32 and 47.
  const Rgba lit[] = {kInstancesLitRed, {0, 241, 0, 255}, {0, 0, 241, 255}};
  const int columns[] = {16, kViewSize / 2, 47};
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgba centre = At(pixels, columns[i], kViewSize / 2);
    EXPECT_TRUE(Near(centre, lit[i])) << "square " << i << ": " << centre;
  }
}

}  // namespace
