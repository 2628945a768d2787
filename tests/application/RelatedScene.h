// A small model for the selection queries and the presentation builders, built with the model builder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "SelectionScene.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlane.h"
#include "tools/EditContext.h"

namespace application::test {

using model::test::P3;

// Root: a strip of three unit faces in a row along x (strip[i] spans x = i to i + 1), joined by the soft and
// smooth verticals at x = 1 and 2; the first face is painted red. From the strip's far bottom corner a hidden
// edge runs on, and from its far top corner an edge on a hidden layer. Apart from the strip: a red face, a hidden
// red face, a red face on the hidden layer, a loose edge without material, a guide, a hidden red group, a visible
// plain group, an empty group, and "moved", a group at (10, 0, 0) holding a unit square face. The root's active
// section plane at x = 1.5 cuts away everything beyond it.
struct RelatedScene {
  model::Model model;
  model::Material red;
  model::Layer hidden_layer;
  std::vector<model::Face> strip;
  // bottom[i] and top[i] bound strip[i]; verticals[i] lies at x = i.
  std::vector<model::Edge> bottom, top, verticals;
  model::Edge hidden_tail;
  model::Edge layer_tail;
  model::Face red_face;
  model::Face hidden_red_face;
  model::Face layered_red_face;
  model::Edge loose_edge;
  model::Guide guide;
  model::Group hidden_red_group;
  model::Group plain_group;
  model::Group empty_group;
  model::Group moved;
  model::Face moved_face;
  model::SectionPlane section_plane;

  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  model::InstancePath Into(const model::DrawingElement& container) const { return *Root().Append(container); }
};

inline RelatedScene BuildRelatedScene() {
  using model::test::AddPolygonFace;
  using model::test::Square;
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material red = builder.AddMaterial("red", {1, 0, 0, 1});
  const model::Layer hidden_layer = builder.AddLayer("Hidden", {}, false);

  std::vector<model::Vertex> low, high;
  for (int i = 0; i <= 3; ++i) {
    low.push_back(builder.AddVertex(root, {static_cast<double>(i), 0, 0}));
    high.push_back(builder.AddVertex(root, {static_cast<double>(i), 1, 0}));
  }
  std::vector<model::Edge> bottom, top, verticals;
  for (size_t i = 0; i <= 3; ++i) {
    const bool soft = i == 1 || i == 2;
    verticals.push_back(builder.AddEdge(root, low[i], high[i], std::nullopt, soft, soft, false));
    if (i == 3) break;
    bottom.push_back(builder.AddEdge(root, low[i], low[i + 1], std::nullopt, false, false, false));
    top.push_back(builder.AddEdge(root, high[i], high[i + 1], std::nullopt, false, false, false));
  }
  std::vector<model::Face> strip;
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<model::EdgeUse> uses{
        builder.AddEdgeUse(root, bottom[i], false), builder.AddEdgeUse(root, verticals[i + 1], false),
        builder.AddEdgeUse(root, top[i], true), builder.AddEdgeUse(root, verticals[i], true)};
    const model::Loop loop = builder.AddLoop(root, uses);
    strip.push_back(
        builder.AddFace(root, std::span(&loop, 1), i == 0 ? std::optional(red) : std::nullopt, false, std::nullopt));
  }
  const model::Edge hidden_tail =
      builder.AddEdge(root, low[3], builder.AddVertex(root, {4, 0, 0}), std::nullopt, false, false, true);
  const model::Edge layer_tail =
      builder.AddEdge(root, high[3], builder.AddVertex(root, {4, 1, 0}), std::nullopt, false, false, false);
  EXPECT_TRUE(builder.SetElementLayer(layer_tail, hidden_layer).has_value());

  const model::Face red_face = AddPolygonFace(builder, root, {Square(0, 5, 1)}, red);
  std::vector<model::Loop> hidden_loop{model::test::AddPolygonLoop(builder, root, Square(2, 5, 1))};
  const model::Face hidden_red_face = builder.AddFace(root, hidden_loop, red, true, std::nullopt);
  const model::Face layered_red_face = AddPolygonFace(builder, root, {Square(4, 5, 1)}, red);
  EXPECT_TRUE(builder.SetElementLayer(layered_red_face, hidden_layer).has_value());
  const model::Edge loose_edge = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 5}),
                                                 builder.AddVertex(root, {1, 0, 5}), std::nullopt, false, false, false);
  const model::Guide guide = builder.AddGuide(root, {0, 0, 7}, {1, 0, 0}, false);

  const model::ComponentDefinition box = builder.AddComponentDefinition("box");
  AddPolygonFace(builder, box.GetEntities(), {Square(0, 0, 1)});
  const model::Group hidden_red_group = builder.AddGroup(root, "hidden red", box, {}, red, true);
  const model::Group plain_group =
      builder.AddGroup(root, "plain", box, cgmath::Affine3<double>::Translation({0, 20, 0}), std::nullopt, false);
  const model::Group empty_group =
      builder.AddGroup(root, "", builder.AddComponentDefinition("empty"), {}, std::nullopt, false);
  const model::ComponentDefinition moved_definition = builder.AddComponentDefinition("moved");
  const model::Face moved_face = AddPolygonFace(builder, moved_definition.GetEntities(), {Square(0, 0, 1)});
  const model::Group moved = builder.AddGroup(root, "moved", moved_definition,
                                              cgmath::Affine3<double>::Translation({10, 0, 0}), std::nullopt, false);

  const model::SectionPlane section_plane =
      builder.AddSectionPlane(root, {1.5, 0, 0}, {-1, 0, 0}, "cut", "A", true, false);

  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return {.model = std::move(*built),
          .red = red,
          .hidden_layer = hidden_layer,
          .strip = strip,
          .bottom = bottom,
          .top = top,
          .verticals = verticals,
          .hidden_tail = hidden_tail,
          .layer_tail = layer_tail,
          .red_face = red_face,
          .hidden_red_face = hidden_red_face,
          .layered_red_face = layered_red_face,
          .loose_edge = loose_edge,
          .guide = guide,
          .hidden_red_group = hidden_red_group,
          .plain_group = plain_group,
          .empty_group = empty_group,
          .moved = moved,
          .moved_face = moved_face,
          .section_plane = section_plane};
}

using Ids = std::vector<uint64_t>;

template <typename Element>
Ids IdsOf(const std::vector<Element>& elements) {
  Ids ids;
  for (const model::Entity& element : elements) ids.push_back(element.GetId().GetValue());
  return ids;
}

inline Ids Sorted(Ids ids) {
  std::ranges::sort(ids);
  return ids;
}

// Each id once, sorted: what a selection made from the list would hold.
inline Ids Distinct(Ids ids) {
  ids = Sorted(std::move(ids));
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
  return ids;
}

}  // namespace application::test
