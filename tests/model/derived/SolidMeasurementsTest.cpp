// Tests of the box of a list of elements and of a box's size along a placement's axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "SolidShapes.h"
#include "model/SolidMeasurements.h"

namespace model {
namespace {

using Affine = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;
using V = cgmath::Vector3<double>;

// A unit box of faces at the origin, and a group whose edge from (0, 0, 0) to (1, 2, 3) is moved by (5, 0, 0).
struct BoundsScene {
  // Builds everything in one go: the box's faces in the root, the edge inside the definition
  // "Rod", and a group placing that definition with an offset. The edge's coordinates are local to
  // the definition, so its bounds in the root appear only once the group's transformation is
  // applied.
  BoundsScene() {
    ModelBuilder builder;
    test::SolidShapes solids(builder, builder.RootEntities());
    const std::vector<Face> faces = solids.AddBox({0, 0, 0}, {1, 1, 1});
    const ComponentDefinition definition = builder.AddComponentDefinition("Rod");
    const Entities contents = definition.GetEntities();
    builder.AddEdge(contents, builder.AddVertex(contents, {0, 0, 0}), builder.AddVertex(contents, {1, 2, 3}),
                    std::nullopt, false, false, false);
    const Group group =
        builder.AddGroup(builder.RootEntities(), "", definition, Affine::Translation({5, 0, 0}), std::nullopt, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    model.emplace(*std::move(built));
    // The expected boxes in the table depend on the order in which AddBox returns its faces: index
    // 0 is the one at z = 0 and index 1 the one at z = 1.
    bottom = faces[0];
    top = faces[1];
    rod = group;
  }

  // Optional because the model comes into being only when Build returns, in the constructor's
  // body, after the members have been initialized.
  std::optional<Model> model;
  DrawingElement bottom, top, rod;
};

TEST(ElementsBoundsTest, SpansTheBoundsOfEveryElementThatHasSome) {
  const BoundsScene s;
  // A default-constructed handle refers to no element and plays the part of a stale one.
  const DrawingElement stale;
  struct Row {
    const char* name;
    std::vector<DrawingElement> elements;
    std::optional<Box> expected;
  };
  // The rod's edge from (0, 0, 0) to (1, 2, 3) is moved to span (5, 0, 0) to (6, 2, 3). Joined
  // with the top face it reaches down to z = 0, because the rod starts there, although the face
  // itself lies at z = 1. Without any bounds the result is nullopt, not an empty box, so a caller
  // can tell the cases apart.
  const Row rows[] = {
      {"one face", {s.bottom}, Box{{0, 0, 0}, {1, 1, 0}}},
      {"two faces", {s.bottom, s.top}, Box{{0, 0, 0}, {1, 1, 1}}},
      {"a placed group", {s.rod}, Box{{5, 0, 0}, {6, 2, 3}}},
      {"face and group", {s.top, s.rod}, Box{{0, 0, 0}, {6, 2, 3}}},
      {"stale handles add nothing", {stale, s.bottom, stale}, Box{{0, 0, 0}, {1, 1, 0}}},
      {"no element has bounds", {stale, stale}, std::nullopt},
      {"no elements", {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ElementsBounds(row.elements), row.expected);
  }
}

TEST(BoundingBoxDimensionsTest, MeasuresAlongThePlacementsAxes) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const Box unit{{0, 0, 0}, {1, 1, 1}};
  struct Row {
    const char* name;
    std::optional<Box> box;
    Affine transformation;
    std::optional<V> expected;
  };
  // Each size is the box's extent on an axis times the length that axis has after the
  // transformation. A factor of -2 therefore gives 2, and a translation changes nothing. A flat
  // box is valid and keeps its 0, while a box whose low corner exceeds its high corner on even one
  // axis, or which holds a NaN, has no dimensions.
  const Row rows[] = {
      {"identity", Box{{-1, 2, 3}, {1, 5, 7}}, Affine(), V{2, 3, 4}},
      {"scaled per axis", unit, Affine::Scaling(2, 3, 4), V{2, 3, 4}},
      {"mirrored", unit, Affine::Scaling(-2, 1, 1), V{2, 1, 1}},
      {"moved", unit, Affine::Translation({10, 20, 30}), V{1, 1, 1}},
      {"flat", Box{{0, 0, 0}, {2, 3, 0}}, Affine(), V{2, 3, 0}},
      {"absent", std::nullopt, Affine(), std::nullopt},
      {"empty accumulator", Box::Empty(), Affine(), std::nullopt},
      {"inverted on one axis", Box{{0, 0, 1}, {1, 1, 0}}, Affine(), std::nullopt},
      {"NaN corner", Box{{0, 0, 0}, {1, kNan, 1}}, Affine(), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BoundingBoxDimensions(row.box, row.transformation), row.expected);
  }
}

TEST(BoundingBoxDimensionsTest, RotationKeepsTheSizeAlongTheTurnedAxes) {
  // Tells the size along the turned axes from the size of an enclosing box along the world axes.
  // Turned by 30 degrees, the 1 by 2 base would span cos 30 + 2 sin 30, about 1.87, along world x,
  // whereas the expected size stays 1.
  const Affine turned = Affine::Rotation({0, 0, 0}, {0, 0, 1}, 30);
  const std::optional<V> size = BoundingBoxDimensions(Box{{0, 0, 0}, {1, 2, 3}}, turned);
  ASSERT_TRUE(size.has_value());
  EXPECT_NEAR(size->x, 1, 1e-12);
  EXPECT_NEAR(size->y, 2, 1e-12);
  // The turn is about z, so the height takes no part in the sines and cosines and can be held to a
  // tighter check than x and y.
  EXPECT_DOUBLE_EQ(size->z, 3);
}

}  // namespace
}  // namespace model
