// A model of placed and nested containers, shared by the tests of container edits and instance paths.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "model/ModelBuilder.h"

namespace model::test {

// Three chairs place one definition in the root; the outer group (moved by (10, 0, 0)) holds the inner group
// (scaled by 2), which holds a square face.
struct ContainerTree {
  Model model;
  Material paint;
  ComponentDefinition chair;
  std::vector<ComponentInstance> chairs;  // the second one is painted
  ComponentDefinition outer_definition;
  Group outer;
  ComponentDefinition inner_definition;
  Group inner;
  Face face;
};

inline ContainerTree MakeContainerTree() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material paint = b.AddMaterial("Paint", {});
  const ComponentDefinition chair = b.AddComponentDefinition("Chair");
  test::AddPolygonFace(b, chair.GetEntities(), {test::Square(0, 0, 1)});
  std::vector<ComponentInstance> chairs;
  for (int i = 0; i < 3; ++i) {
    const auto placement = cgmath::Affine3<double>::Translation({2.0 * i, 5, 0});
    chairs.push_back(b.AddComponentInstance(root, "seat " + std::to_string(i), chair, placement,
                                            i == 1 ? std::optional(paint) : std::nullopt, false));
  }
  const ComponentDefinition outer_definition = b.AddComponentDefinition("outer");
  const ComponentDefinition inner_definition = b.AddComponentDefinition("inner");
  const Group outer = b.AddGroup(root, "outer", outer_definition, cgmath::Affine3<double>::Translation({10, 0, 0}),
                                 std::nullopt, false);
  const Group inner = b.AddGroup(outer_definition.GetEntities(), "inner", inner_definition,
                                 cgmath::Affine3<double>::Scaling(2, 2, 2), std::nullopt, false);
  const Face face = test::AddPolygonFace(b, inner_definition.GetEntities(), {test::Square(0, 0, 1)});
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), paint, chair, chairs, outer_definition, outer, inner_definition, inner, face};
}

}  // namespace model::test
