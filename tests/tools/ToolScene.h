// A model seen from straight above for the select and change-axes tool tests, with the editing context, the view
// and the tool context over them. Root: unit square faces "left" at the origin and "right" at (3, 0, 0), each with
// its four edges; a curve of three edges from (0, -2, 0) to (3, -2, 0); a group at (0, 3, 0) and two instances,
// at (3, 3, 0) and (6, 3, 0), of one definition holding a unit square face.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "tools/EditContext.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/ToolContext.h"
#include "viewport/View.h"

namespace application::test {

using model::test::P3;

struct ToolScene {
  model::Model model;
  model::Face left;
  model::Face right;
  std::vector<model::Edge> curve;
  model::Group group;
  model::ComponentInstance first_instance;
  model::ComponentInstance second_instance;
};

inline ToolScene BuildToolScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Face left = model::test::AddPolygonFace(builder, root, {model::test::Square(0, 0, 1)});
  const model::Face right = model::test::AddPolygonFace(builder, root, {model::test::Square(3, 0, 1)});
  std::vector<model::Vertex> chain;
  for (const double x : {0.0, 1.0, 2.0, 3.0}) chain.push_back(builder.AddVertex(root, {x, -2, 0}));
  std::vector<model::Edge> curve;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    curve.push_back(builder.AddEdge(root, chain[i], chain[i + 1], std::nullopt, false, false, false));
  }
  builder.AddCurve(root, curve);
  const model::ComponentDefinition boxed = builder.AddComponentDefinition("boxed");
  model::test::AddPolygonFace(builder, boxed.GetEntities(), {model::test::Square(0, 0, 1)});
  const model::Group group =
      builder.AddGroup(root, "group", boxed, cgmath::Affine3<double>::Translation({0, 3, 0}), std::nullopt, false);
  const model::ComponentDefinition part = builder.AddComponentDefinition("part");
  model::test::AddPolygonFace(builder, part.GetEntities(), {model::test::Square(0, 0, 1)});
  const model::ComponentInstance first = builder.AddComponentInstance(
      root, "first", part, cgmath::Affine3<double>::Translation({3, 3, 0}), std::nullopt, false);
  const model::ComponentInstance second = builder.AddComponentInstance(
      root, "second", part, cgmath::Affine3<double>::Translation({6, 3, 0}), std::nullopt, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return {std::move(*built), left, right, std::move(curve), group, first, second};
}

class ToolSceneTest : public testing::Test {
 protected:
  ToolSceneTest() : scene(BuildToolScene()), edit(*model::InstancePath::Root(scene.model)) {
    view.SetViewportSize({400, 400}, {400, 400}, 1);
    view.GetCamera() = camera::Camera::MakeCamera({3.5, 1, 20}, {3.5, 1, 0}, {0, 1, 0}, true, 45);
    EXPECT_TRUE(view.RebuildQueries(scene.model).has_value());
  }

  tools::ToolContext Context() { return {view, tools::ToolDocument{scene.model, edit.selection, edit, edit.path}}; }
  cgmath::Point2<float> Screen(const P3& point) const { return *view.ProjectPoint(point); }
  std::vector<model::DrawingElement> Selected() const { return edit.selection.GetElements(); }

  ToolScene scene;
  document::EditContext edit;
  viewport::View view;
};

}  // namespace application::test
