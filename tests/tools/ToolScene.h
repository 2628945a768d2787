// A model seen from straight above for the select and change-axes tool tests, with the editing context, the view
// and the tool context over them. Root: unit square faces "left" at the origin and "right" at (3, 0, 0), each with
// its four edges; a curve of three edges from (0, -2, 0) to (3, -2, 0); a group at (0, 3, 0) and two instances,
// at (3, 3, 0) and (6, 3, 0), of one definition holding a unit square face; a smooth surface of two unit squares
// from (6, 0, 0) to (8, 1, 0) joined along the soft edge at x = 7.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/EdgeUse.h"
#include "model/Group.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/EditContext.h"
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
  std::array<model::Face, 2> smooth;
  model::Edge soft_edge;
};

// Two unit squares from `corner` along red that share their middle edge, made soft and smooth.
inline std::pair<std::array<model::Face, 2>, model::Edge> AddSmoothPair(model::ModelBuilder& builder,
                                                                        const model::Entities& context,
                                                                        const P3& corner) {
  const auto vertex = [&](double dx, double dy) {
    return builder.AddVertex(context, corner + cgmath::Vector3<double>{dx, dy, 0});
  };
  const std::array<model::Vertex, 6> v{vertex(0, 0), vertex(1, 0), vertex(2, 0),
                                       vertex(2, 1), vertex(1, 1), vertex(0, 1)};
  const auto edge = [&](int from, int to, bool soft = false) {
    return builder.AddEdge(context, v[from], v[to], std::nullopt, soft, soft, false);
  };
  const model::Edge middle = edge(1, 4, true);
  const auto face = [&](std::vector<std::pair<model::Edge, bool>> uses) {
    std::vector<model::EdgeUse> made;
    for (const auto& [e, reversed] : uses) made.push_back(builder.AddEdgeUse(context, e, reversed));
    const std::vector<model::Loop> loops{builder.AddLoop(context, made)};
    return builder.AddFace(context, loops, std::nullopt, false, std::nullopt);
  };
  const model::Face first = face({{edge(0, 1), false}, {middle, false}, {edge(4, 5), false}, {edge(5, 0), false}});
  const model::Face second = face({{edge(1, 2), false}, {edge(2, 3), false}, {edge(3, 4), false}, {middle, true}});
  return {{first, second}, middle};
}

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
  const auto [smooth, soft_edge] = AddSmoothPair(builder, root, {6, 0, 0});
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return {std::move(*built), left, right, std::move(curve), group, first, second, smooth, soft_edge};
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
  tools::EditContext edit;
  viewport::View view;
};

}  // namespace application::test
