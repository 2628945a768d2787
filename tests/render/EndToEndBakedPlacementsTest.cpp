// Many placements of one small mesh, which the renderer bakes into world-space chunks: they draw the pixels the same
// placements draw one by one, and the frame after an edit of them shows the edit.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "detail/BakePlacements.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ModelBuilder.h"
#include "viewport/View.h"

namespace {

using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using BakedAffine = cgmath::Affine3<double>;

constexpr int kColumns = 6;
constexpr int kRows = 4;
constexpr double kSpacing = 1.5;

// How placement `index` of the field is placed and painted.
struct FieldPlacement {
  std::function<BakedAffine(int index)> transform;
  std::function<std::optional<model::Material>(int index, const std::array<model::Material, 2>& paints)> paint;
  int count = kColumns * kRows;
};

BakedAffine GridPosition(int index) {
  return BakedAffine::Translation({kSpacing * (index % kColumns - kColumns / 2), kSpacing * (index / kColumns - 1), 0});
}

// A field of boxes, `per_definition` placements of each of its definitions, which all have the same box: all of one
// definition (kShared) draw baked, and each of its own (kOneByOne) one by one.
constexpr int kShared = 1 << 30;
constexpr int kOneByOne = 1;
model::Model BoxField(const FieldPlacement& placement, int per_definition) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const std::array<model::Material, 2> paints{builder.AddMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f}),
                                              builder.AddMaterial("green", {0.0f, 1.0f, 0.0f, 1.0f})};
  std::optional<model::ComponentDefinition> definition;
  for (int index = 0; index < placement.count; ++index) {
    if (index % per_definition == 0) {
      definition = builder.AddComponentDefinition("box " + std::to_string(index));
      model::test::AddClosedBox(builder, definition->GetEntities(), 0.8);
    }
    builder.AddComponentInstance(root, "box " + std::to_string(index), *definition, placement.transform(index),
                                 placement.paint(index, paints), false);
  }
  return end_to_end::BuildModel(builder);
}

// Where two pictures differ, for the failure message.
struct PictureDifference {
  int pixels = 0;
  int first_x = -1;
  int first_y = -1;
};

PictureDifference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  PictureDifference difference;
  if (a.size() != b.size()) return {.pixels = -1};
  for (int y = 0; y < kViewSize; ++y) {
    for (int x = 0; x < kViewSize; ++x) {
      if (end_to_end::At(a, x, y) == end_to_end::At(b, x, y)) continue;
      if (difference.pixels++ == 0) difference = {.pixels = 1, .first_x = x, .first_y = y};
    }
  }
  return difference;
}

class EndToEndBakedPlacementsTest : public EndToEndTest {
 protected:
  // The field seen from above one side, so that the boxes show three faces each.
  static drawing::FrameSnapshot FieldFrame(const model::Model& model) {
    return Frame(model, {3, -9, 8}, {0, 0, 0}, {0, 0, 1});
  }

  void UploadScene(const drawing::RenderScene& scene) {
    auto uploaded = renderer_.UploadScene(scene);
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error().message;
  }

  // The frame drawn by a renderer of its own that never saw an earlier scene.
  std::vector<uint8_t> RenderFresh(const model::Model& model, const drawing::FrameSnapshot& frame) {
    render::Renderer fresh;
    EXPECT_TRUE(fresh.Initialize(1).has_value());
    auto scene = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    EXPECT_TRUE(scene.has_value());
    EXPECT_TRUE(scene.has_value() && fresh.UploadScene(*scene).has_value());
    fresh.RenderShadowMap(frame);
    target_.BeginPass(gfx_test::ClearTo({0.0f, 0.0f, 0.0f, 0.0f}));
    fresh.DrawView(frame);
    gfx::EndPass();
    auto pixels = target_.ReadPixels();
    EXPECT_TRUE(pixels.has_value());
    fresh.Shutdown();
    return pixels.value_or(std::vector<uint8_t>{});
  }
};

const auto kPlain = [](int, const std::array<model::Material, 2>&) { return std::optional<model::Material>(); };

// Small boxes in one cell of the baking grid, more than the bake writes in one piece, so that the pieces after the
// first must land where their members go.
constexpr int kDenseSide = 23;
static_assert(kDenseSide * kDenseSide > 2 * static_cast<int>(render::detail::kBakePieceMembers));
BakedAffine DensePosition(int index) {
  constexpr double kStep = 0.2;
  constexpr double kSize = 0.15;
  return BakedAffine({kSize, 0, 0}, {0, kSize, 0}, {0, 0, kSize},
                     {0.05 + kStep * (index % kDenseSide), 0.05 + kStep * (index / kDenseSide), 0});
}

// Baked chunks cover whole cells of placements, carry their colour in one record and keep mirrored placements'
// winding; frames that need the placements one by one (x-ray sorting, hidden geometry) draw them instanced. The
// shared field must draw the same pixels as the field of distinct definitions, and issue fewer instances exactly
// when it draws baked.
TEST_F(EndToEndBakedPlacementsTest, BakedPlacementsDrawThePixelsOfPlacementsDrawnOneByOne) {
  struct Case {
    std::string name;
    FieldPlacement placement;
    std::function<void(drawing::FrameSnapshot&)> adjust_frame;
    bool baked = true;
  };
  const auto unchanged = [](drawing::FrameSnapshot&) {};
  const std::vector<Case> cases{
      {"boxes", {GridPosition, kPlain}, unchanged},
      {"painted placements",
       {GridPosition,
        [](int index, const std::array<model::Material, 2>& paints) {
          return index % 3 == 0 ? std::optional(paints[index % 2]) : std::nullopt;
        }},
       unchanged},
      {"turned and mirrored placements",
       {[](int index) {
          const BakedAffine at = GridPosition(index);
          if (index % 2 == 0) return at.Compose(BakedAffine::Rotation({0.4, 0.4, 0}, {0, 0, 1}, 30.0 * index));
          return at.Compose(BakedAffine({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.8, 0, 0}));
        },
        kPlain},
       unchanged},
      {"more boxes in one cell than a piece of the bake", {DensePosition, kPlain, kDenseSide * kDenseSide}, unchanged},
      {"boxes standing on one another", {[](int index) { return GridPosition(index % 7); }, kPlain}, unchanged},
      {"x-ray",
       {GridPosition, kPlain},
       [](drawing::FrameSnapshot& frame) { frame.face_style = viewport::kFaceStyleXray; },
       false},
      {"hidden geometry shown",
       {GridPosition, kPlain},
       [](drawing::FrameSnapshot& frame) { frame.hidden_geometry = true; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Model one_by_one = BoxField(c.placement, kOneByOne);
    Upload(one_by_one);
    drawing::FrameSnapshot frame = FieldFrame(one_by_one);
    c.adjust_frame(frame);
    const std::vector<uint8_t> expected = Render(frame);
    const gfx::DrawStats one_by_one_draws = gfx::QueryDrawStats();

    const model::Model shared = BoxField(c.placement, kShared);
    Upload(shared);
    frame = FieldFrame(shared);
    c.adjust_frame(frame);
    const std::vector<uint8_t> pixels = Render(frame);
    const gfx::DrawStats shared_draws = gfx::QueryDrawStats();

    const PictureDifference difference = Compare(pixels, expected);
    EXPECT_EQ(difference.pixels, 0) << "first at " << difference.first_x << ", " << difference.first_y;
    if (c.baked) {
      EXPECT_LT(shared_draws.instances, one_by_one_draws.instances);
    } else {
      EXPECT_EQ(shared_draws.instances, one_by_one_draws.instances);
    }
  }
}

// Far from the origin a coordinate in single precision keeps steps of about 8 mm (at 1e5 m). Baked placements are
// moved there with the arithmetic the shaders move instanced ones with, so a field at the edge of the range, seen
// close up from two eyes a millimetre apart, draws baked the picture it draws instanced in batches too small to bake.
// The view itself rounds there as well (either picture differs from the field drawn at the origin in some forty
// pixels), and depths tie along the boxes' outlines: a box the near plane is taken to cut draws its back faces too,
// which win some of those ties, so the two pictures are equal only while both draws see every box clear of it.
TEST_F(EndToEndBakedPlacementsTest, BakedPlacementsAtTheEdgeOfTheRangeDrawThePictureOfInstancedOnes) {
  const cgmath::Vector3<double> edge{99990, 0, 0};
  const BakedAffine to_edge = BakedAffine::Translation(edge);
  const std::vector<std::pair<std::string, FieldPlacement>> fields{
      {"boxes", {[&](int index) { return to_edge.Compose(GridPosition(index)); }, kPlain}},
      {"turned boxes",
       {[&](int index) {
          return to_edge.Compose(
              GridPosition(index).Compose(BakedAffine::Rotation({0.4, 0.4, 0}, {0, 0, 1}, 30.0 * index)));
        },
        kPlain}},
  };
  const cgmath::Point3<double> at = cgmath::Point3<double>{} + edge;
  for (const auto& [name, placement] : fields) {
    const model::Model instanced = BoxField(placement, static_cast<int>(render::detail::kMinBakedPlacements) - 1);
    const model::Model baked = BoxField(placement, kShared);
    for (const cgmath::Vector3<double>& eye : {cgmath::Vector3<double>{3, -9, 8}, {3.001, -9, 8.001}}) {
      SCOPED_TRACE(testing::Message() << name << ", eye offset " << eye.x << ", " << eye.y << ", " << eye.z);
      Upload(instanced);
      const std::vector<uint8_t> expected = Render(Frame(instanced, at + eye, at, {0, 0, 1}));
      const gfx::DrawStats instanced_draws = gfx::QueryDrawStats();
      Upload(baked);
      const std::vector<uint8_t> pixels = Render(Frame(baked, at + eye, at, {0, 0, 1}));
      EXPECT_LT(gfx::QueryDrawStats().instances, instanced_draws.instances) << "drawn baked";

      int drawn = 0;
      for (int y = 0; y < kViewSize; ++y) {
        for (int x = 0; x < kViewSize; ++x) drawn += end_to_end::At(expected, x, y).a != 0;
      }
      EXPECT_GT(drawn, kViewSize * kViewSize / 4);
      const PictureDifference difference = Compare(pixels, expected);
      EXPECT_EQ(difference.pixels, 0) << "first at " << difference.first_x << ", " << difference.first_y;
    }
  }
}

struct FieldEdit {
  std::string name;
  std::function<std::expected<void, model::ModelError>(const model::Model&, const model::ModelOperation&)> apply;
};

model::ComponentInstance FieldInstance(const model::Model& model, int index) {
  const std::string name = "box " + std::to_string(index);
  for (const model::ComponentInstance& instance : model.GetRootEntities().GetInstances()) {
    if (instance.GetName() == name) return instance;
  }
  ADD_FAILURE() << "no " << name;
  return model.GetRootEntities().GetInstances().front();
}

// The next scene is built from the previous one and the edit's changes, as the App builds it, and uploaded over the
// baked chunks; its frame must be the frame of the edited model drawn from scratch, and differ from the one before.
TEST_F(EndToEndBakedPlacementsTest, TheFrameAfterAnEditOfBakedPlacementsShowsIt) {
  const std::vector<FieldEdit> edits{
      {"definition edited",
       [](const model::Model& model, const model::ModelOperation& operation) {
         const model::Face face = FieldInstance(model, 0).GetDefinition().GetEntities().GetFaces().back();
         return face.Paint(operation, model::Color{.red = 0.0f, .green = 0.0f, .blue = 1.0f});
       }},
      {"face of the definition erased",
       [](const model::Model& model, const model::ModelOperation& operation) {
         const model::Entities entities = FieldInstance(model, 0).GetDefinition().GetEntities();
         const model::DrawingElement erased = entities.GetFaces().back();
         return entities.EraseElements(operation, std::span(&erased, 1));
       }},
      {"every placement recoloured",
       [](const model::Model& model, const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
         for (const model::ComponentInstance& instance : model.GetRootEntities().GetInstances()) {
           if (auto painted = instance.Paint(operation, model::Color{.red = 0.0f, .green = 1.0f, .blue = 0.0f});
               !painted) {
             return painted;
           }
         }
         return {};
       }},
      {"placement hidden",
       [](const model::Model& model, const model::ModelOperation& operation) {
         return FieldInstance(model, 8).SetHidden(operation, true);
       }},
      {"placement recoloured",
       [](const model::Model& model, const model::ModelOperation& operation) {
         return FieldInstance(model, 8).Paint(operation, model::Color{.red = 1.0f, .green = 0.0f, .blue = 0.0f});
       }},
      {"placement moved",
       [](const model::Model& model, const model::ModelOperation& operation) {
         return FieldInstance(model, 8).SetTransformation(operation, BakedAffine::Translation({0, -3, 0.5}));
       }},
      {"placement erased",
       [](const model::Model& model, const model::ModelOperation& operation) {
         const model::DrawingElement erased = FieldInstance(model, 8);
         return model.GetRootEntities().EraseElements(operation, std::span(&erased, 1));
       }},
  };
  for (const FieldEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    model::Model model = BoxField({GridPosition, kPlain}, kShared);
    auto before = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    ASSERT_TRUE(before.has_value()) << before.error().message;
    UploadScene(*before);
    const std::vector<uint8_t> first = Render(FieldFrame(model));

    auto operation = model.BeginOperation(edit.name);
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(edit.apply(model, *operation).has_value());
    const auto changes = operation->Commit();
    ASSERT_TRUE(changes.has_value());
    auto after = drawing::BuildRenderScene(model, &*before, &*changes, nullptr);
    ASSERT_TRUE(after.has_value()) << after.error().message;
    UploadScene(*after);
    const std::vector<uint8_t> next = Render(FieldFrame(model));

    EXPECT_GT(Compare(next, first).pixels, 0);
    const PictureDifference difference = Compare(next, RenderFresh(model, FieldFrame(model)));
    EXPECT_EQ(difference.pixels, 0) << "first at " << difference.first_x << ", " << difference.first_y;
  }
}

}  // namespace
