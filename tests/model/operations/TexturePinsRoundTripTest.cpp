// Tests of placing a face's texture by pins in a model: the stored placement shows every pin's coordinates at its
// point, survives undo and redo, and a refused set of pins leaves the model as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"

namespace model::texture_pins_test {

using test::P3;

// A wall facing +x in the root, with a material whose image repeats every 2 by 0.5 metres.
struct Wall {
  // The builder hands out the face handle before Build, and it goes on reading the model after the
  // model is moved in here.
  Model model;
  Face face;
};

Wall MakeWall() {
  ModelBuilder b;
  const Material tiles = b.AddMaterial("Tiles", {}, ImageTexture{{1}, 2.0, 0.5});
  const Face face = test::AddPolygonFace(b, b.RootEntities(), {{{0, 0, 0}, {0, 3, 0}, {0, 3, 2}, {0, 0, 2}}}, tiles);
  auto model = b.Build();
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
  // return.
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), face};
}

void ExpectPinsShown(const Face& face, const std::vector<TexturePin>& pins) {
  for (const TexturePin& pin : pins) {
    const cgmath::Point2<double> uv = face.GetTextureCoordinates(pin.point);
    EXPECT_NEAR(uv.x, pin.uv.x, 1e-9);
    EXPECT_NEAR(uv.y, pin.uv.y, 1e-9);
  }
}

TEST(TexturePinsRoundTripTest, EveryPinShowsItsCoordinatesThroughUndoAndRedo) {
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
  };
  // The four pins form a trapezoid 3 wide at z = 0 and 2 wide at z = 2 (y from 0.5 to 2.5), mapped
  // to a unit square. No affine map does that, so this row needs a perspective placement.
  const std::vector<Row> rows = {
      {"one pin", {{{0, 1, 1}, {0.25, 3}}}},
      {"two pins", {{{0, 0.5, 0.5}, {0, 0}}, {{0, 2, 1.5}, {1, 0}}}},
      {"three pins", {{{0, 0, 0}, {0, 0}}, {{0, 3, 0}, {1, 0}}, {{0, 1, 2}, {0, 1}}}},
      {"four pins", {{{0, 0, 0}, {0, 0}}, {{0, 3, 0}, {1, 0}}, {{0, 2.5, 2}, {1, 1}}, {{0, 0.5, 2}, {0, 1}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new wall for each row, since a single pin moves whatever placement is already stored.
    Wall wall = MakeWall();
    const test::StateSnapshot before = test::Snapshot(*wall.model.GetState());
    auto operation = wall.model.BeginOperation("Position Texture");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(wall.face.PositionTexture(*operation, row.pins).has_value());
    // Checked while the operation is still open, so the face has to show its new placement before
    // the commit.
    ExpectPinsShown(wall.face, row.pins);
    test::ExpectValidModel(wall.model);
    ASSERT_TRUE(operation->Commit().has_value());
    const test::StateSnapshot after = test::Snapshot(*wall.model.GetState());

    ASSERT_TRUE(wall.model.Undo().has_value());
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*wall.model.GetState()), before), "");
    ASSERT_TRUE(wall.model.Redo().has_value());
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*wall.model.GetState()), after), "");
    ExpectPinsShown(wall.face, row.pins);
    test::ExpectValidModel(wall.model);
  }
}

TEST(TexturePinsRoundTripTest, RefusedPinsLeaveTheModelAsItWas) {
  struct Row {
    const char* name;
    std::vector<TexturePin> pins;
    std::string message;
  };
  // The first three points lie on the line y = z though their texture positions do not. Swapping
  // the last two corners makes the sides of the second set cross at (0, 1.5, 1). The first four of
  // the five pins would do by themselves, so the count alone refuses them.
  const std::vector<Row> rows = {
      {"three pins in a line",
       {{{0, 0, 0}, {0, 0}}, {{0, 1, 1}, {1, 0}}, {{0, 2, 2}, {0, 1}}},
       "texture pins must be distinct and not collinear"},
      {"four pins crossing over",
       {{{0, 0, 0}, {0, 0}}, {{0, 3, 0}, {1, 0}}, {{0, 0, 2}, {1, 1}}, {{0, 3, 2}, {0, 1}}},
       "texture pins fold the texture over itself"},
      {"five pins",
       {{{0, 0, 0}, {0, 0}}, {{0, 3, 0}, {1, 0}}, {{0, 3, 2}, {1, 1}}, {{0, 0, 2}, {0, 1}}, {{0, 1, 1}, {2, 2}}},
       "texture placement takes one to four pins"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Wall wall = MakeWall();
    auto operation = wall.model.BeginOperation("Position Texture");
    ASSERT_TRUE(operation.has_value());
    // Taken after the operation opens, so that PositionTexture is the one step between the two
    // snapshots.
    const test::StateSnapshot before = test::Snapshot(*wall.model.GetState());
    test::ExpectError(wall.face.PositionTexture(*operation, row.pins), 2, row.message);
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*wall.model.GetState()), before), "");
    // A refused call must also leave nothing noted in the open operation.
    EXPECT_TRUE(wall.model.GetState()->history.active->changes.IsEmpty());
    test::ExpectValidModel(wall.model);
  }
}

}  // namespace model::texture_pins_test
