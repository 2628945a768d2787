// Edits of placed components end to end: the next scene is built from the previous one and its changes, as the
// App builds it, and uploaded over the kept batches, placement buffer and meshes; the next frame shows the edit.
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using end_to_end::Near;
using gfx_test::Rgba;
using EditsAffine = cgmath::Affine3<double>;

constexpr Rgba kLitRed{241, 0, 0, 255};
constexpr Rgba kLitBlue{0, 0, 241, 255};
// About 7.7 pixels per unit: placements at x = -2, 0 and 2 have their centres near these columns.
constexpr int kLeftColumn = 16;
constexpr int kMiddleColumn = kViewSize / 2;
constexpr int kRightColumn = 47;

class EndToEndPlacementEditsTest : public EndToEndTest {
 protected:
  // Two placements of a red unit square, the edited one at x = -2 and the other at x = 0.
  static model::Model TwoSquares() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const model::Material red = builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f});
    const model::ComponentDefinition square = builder.AddComponentDefinition("square");
    model::test::AddPolygonFace(builder, square.GetEntities(), {model::test::Square(-0.5, -0.5, 1)}, red);
    builder.AddComponentInstance(root, "edited", square, EditsAffine::Translation({-2, 0, 0}), std::nullopt, false);
    builder.AddComponentInstance(root, "kept", square, EditsAffine{}, std::nullopt, false);
    return end_to_end::BuildModel(builder);
  }

  void UploadScene(const drawing::RenderScene& scene) {
    auto uploaded = renderer_.UploadScene(scene);
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
  }
};

struct PlacementEdit {
  std::string name;
  std::function<std::expected<void, model::ModelError>(const model::Model&, const model::ModelOperation&)> apply;
  Rgba left;  // expected where the edited placement was
  Rgba middle;
  Rgba right;
};

model::ComponentInstance EditedInstance(const model::Model& model) {
  for (const model::ComponentInstance& instance : model.GetRootEntities().GetInstances()) {
    if (instance.GetName() == "edited") return instance;
  }
  ADD_FAILURE() << "no edited instance";
  return model.GetRootEntities().GetInstances().front();
}

TEST_F(EndToEndPlacementEditsTest, TheNextFrameShowsAPlacementMovedHiddenOrItsDefinitionEdited) {
  const Rgba sky_left = [&] {
    model::ModelBuilder empty;
    const model::Model nothing = end_to_end::BuildModel(empty);
    Upload(nothing);
    return At(Render(Frame(nothing, {0, 0, 10})), kLeftColumn, kViewSize / 2);
  }();
  const std::vector<PlacementEdit> edits{
      {"moved",
       [](const model::Model& model, const model::ModelOperation& operation) {
         return EditedInstance(model).SetTransformation(operation, EditsAffine::Translation({2, 0, 0}));
       },
       sky_left, kLitRed, kLitRed},
      {"hidden",
       [](const model::Model& model, const model::ModelOperation& operation) {
         return EditedInstance(model).SetHidden(operation, true);
       },
       sky_left, kLitRed, Rgba{}},
      {"definition edited",
       [](const model::Model& model, const model::ModelOperation& operation) {
         const model::Face face = EditedInstance(model).GetDefinition().GetEntities().GetFaces().front();
         return face.Paint(operation, model::Color{.red = 0.0f, .green = 0.0f, .blue = 1.0f});
       },
       kLitBlue, kLitBlue, Rgba{}},
  };
  for (const PlacementEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    model::Model model = TwoSquares();
    auto before = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    ASSERT_TRUE(before.has_value()) << before.error().message;
    UploadScene(*before);
    const std::vector<uint8_t> first = Render(Frame(model, {0, 0, 10}));
    ASSERT_TRUE(Near(At(first, kLeftColumn, kViewSize / 2), kLitRed)) << At(first, kLeftColumn, kViewSize / 2);

    auto operation = model.BeginOperation(edit.name);
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(edit.apply(model, *operation).has_value());
    const auto changes = operation->Commit();
    ASSERT_TRUE(changes.has_value());
    auto after = drawing::BuildRenderScene(model, &*before, &*changes, nullptr);
    ASSERT_TRUE(after.has_value()) << after.error().message;
    UploadScene(*after);
    const std::vector<uint8_t> next = Render(Frame(model, {0, 0, 10}));

    const Rgba left = At(next, kLeftColumn, kViewSize / 2);
    const Rgba middle = At(next, kMiddleColumn, kViewSize / 2);
    EXPECT_TRUE(Near(left, edit.left)) << left;
    EXPECT_TRUE(Near(middle, edit.middle)) << middle;
    // Zero alpha stands for "whatever the sky is there": only the moved placement is expected on the right.
    if (edit.right.a != 0) {
      const Rgba right = At(next, kRightColumn, kViewSize / 2);
      EXPECT_TRUE(Near(right, edit.right)) << right;
    }
  }
}

}  // namespace
