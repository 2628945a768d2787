// A small model with one element of every kind that carries a layer, a material or a hidden flag, for the tests
// of property edits (materials, layers, visibility, paint, purge).
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "model/ModelBuilder.h"

namespace model::test {

// A colour channel no colour may hold.
inline constexpr float kNaNChannel = std::numeric_limits<float>::quiet_NaN();

// The root holds a square face (its edges too), a group of a definition whose contents are a triangle face, a
// guide, a text, a linear dimension and a section plane. Two materials and two layers exist; nothing uses them.
struct PropertyTestModel {
  Model model;
  Face face;
  Edge edge;  // one edge of the square
  ComponentDefinition definition;
  Group group;
  Face inner_face;  // in the definition's context, 1
  Guide guide;
  Text text;
  LinearDimension dimension;
  SectionPlane section_plane;
  Material red;
  Material blue;
  Layer first_layer;
  Layer second_layer;

  static constexpr uint64_t kInnerContext = 1;

  detail::ModelState& State() { return *model.GetState(); }

  // Runs `edit` in a new operation and commits it; the commit's change set.
  template <typename Edit>
  ModelChangeSet Commit(Edit edit, std::string name = "Edit") {
    auto operation = model.BeginOperation(std::move(name));
    EXPECT_TRUE(operation.has_value());
    edit(*operation);
    auto changes = operation->Commit();
    EXPECT_TRUE(changes.has_value());
    return std::move(*changes);
  }
};

inline PropertyTestModel MakePropertyTestModel() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Material red = builder.AddMaterial("Red", {1, 0, 0, 1});
  const Material blue = builder.AddMaterial("Blue", {0, 0, 1, 1});
  const Layer first_layer = builder.AddLayer("First", {0.5f, 0.5f, 0.5f, 1}, true);
  const Layer second_layer = builder.AddLayer("Second", {0, 1, 0, 1}, true);
  const Face face = AddPolygonFace(builder, root, {Square(0, 0, 1)});
  const ComponentDefinition definition = builder.AddComponentDefinition("Box");
  const Entities inner(root.GetState(), PropertyTestModel::kInnerContext);
  const Face inner_face = AddPolygonFace(builder, inner, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  const Group group =
      builder.AddGroup(root, "Group", definition, cgmath::Affine3<double>::Translation({5, 0, 0}), std::nullopt, false);
  const Guide guide = builder.AddGuide(root, {0, 0, 1}, {1, 0, 0}, false);
  const Text text = builder.AddText(root, "Note", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, TextStyle{});
  const LinearDimension dimension = builder.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "", false);
  const SectionPlane section_plane = builder.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, 1}, "Cut", "A", false, false);
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  const Edge edge = model->GetRootEntities().GetEdges().front();
  return {std::move(*model), face,          edge, definition, group,       inner_face,  guide, text,
          dimension,         section_plane, red,  blue,       first_layer, second_layer};
}

}  // namespace model::test
