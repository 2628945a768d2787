// Small models for the query scene, pick and lookup tests, built with the model builder: squares made of a face
// and its four edges, in the root context and in placed definitions.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace viewport::test {

using model::test::P3;
using model::test::V3;
using Transform = cgmath::Affine3<double>;

// A face over the square with corners `origin` and `origin` + (side, side, 0), edges included.
inline model::Face AddSquareFace(model::ModelBuilder& builder, const model::Entities& context, const P3& origin,
                                 double side) {
  return model::test::AddPolygonFace(builder, context, {model::test::Square(origin.x, origin.y, side, origin.z)});
}

inline model::Edge AddLooseEdge(model::ModelBuilder& builder, const model::Entities& context, const P3& start,
                                const P3& end, bool soft = false) {
  return builder.AddEdge(context, builder.AddVertex(context, start), builder.AddVertex(context, end), std::nullopt,
                         soft, false, false);
}

// A definition holding one unit square face at the origin.
inline model::ComponentDefinition AddSquareDefinition(model::ModelBuilder& builder, const std::string& name) {
  const model::ComponentDefinition definition = builder.AddComponentDefinition(name);
  AddSquareFace(builder, definition.GetEntities(), {0, 0, 0}, 1);
  return definition;
}

inline model::Model BuildModel(model::ModelBuilder& builder) {
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return std::move(*built);
}

// A quarter turn about z, then a shift.
inline Transform QuarterTurnAt(const V3& shift) {
  return Transform{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, shift};
}

}  // namespace viewport::test
