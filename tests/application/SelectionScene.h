// A small model for the selection highlight tests, built with the model builder, and the overlay's world paths.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "BuilderShapes.h"
#include "OverlayCommandsOf.h"
#include "drawing/OverlayCommand.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "tools/EditContext.h"
#include "viewport/View.h"

namespace application::test {

using model::test::P3;
using model::test::V3;
using Transform = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;

// Root: a unit square face at the origin with its edges, a soft loose edge, a text, a section plane, and four
// containers. "parts" (turned a quarter about z and moved to (5, 0, 0)) holds a unit square face, a soft edge, a
// guide line, a guide point, a hidden face and a text. "plain" is an instance of a unit square at (0, -5, 0); "facing"
// an instance of a camera-facing unit square at (0, 5, 0); "holder" a group at (0, 10, 0) whose only content is an
// instance of the camera-facing square at (2, 0, 0), which itself holds nothing else; "outer" a camera-facing
// instance at (0, 20, 0) whose definition holds "badge", an instance of another camera-facing unit square at
// (0, 0, 1); "mixed" a group at (0, 30, 0) holding a unit square face and, at (2, 0, 0), an instance of the
// camera-facing square.
struct SelectionScene {
  model::Model model;
  model::Face face;
  model::Edge face_edge;  // from (0, 0, 0) to (1, 0, 0)
  model::Edge soft_edge;
  model::Text text;
  model::SectionPlane section_plane;
  model::Group parts;
  model::Face parts_face;
  model::Edge parts_soft_edge;
  model::Guide guide_line;
  model::Guide guide_point;
  model::Face hidden_face;
  model::Text parts_text;  // at the origin, leader (0, 0, 1)
  model::ComponentInstance plain;
  model::ComponentInstance facing;
  model::Group holder;
  model::ComponentInstance held_facing;
  model::ComponentInstance outer;
  model::ComponentInstance badge;
  model::Group mixed;

  static Transform PartsTransform() { return {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0}}; }

  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  model::InstancePath Into(const model::DrawingElement& container) const { return *Root().Append(container); }
};

inline model::Face AddUnitSquare(model::ModelBuilder& builder, const model::Entities& context, bool hidden = false) {
  std::vector<model::Loop> loops{model::test::AddPolygonLoop(builder, context, model::test::Square(0, 0, 1))};
  return builder.AddFace(context, loops, std::nullopt, hidden, std::nullopt);
}

inline model::Edge AddSoftEdge(model::ModelBuilder& builder, const model::Entities& context, const P3& a, const P3& b) {
  return builder.AddEdge(context, builder.AddVertex(context, a), builder.AddVertex(context, b), std::nullopt, true,
                         true, false);
}

inline SelectionScene BuildSelectionScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Face face = AddUnitSquare(builder, root);
  const model::Edge soft_edge = AddSoftEdge(builder, root, {0, 0, 2}, {1, 0, 2});
  model::TextStyle style;
  style.color = {0, 0, 0, 1};
  const model::Text text = builder.AddText(root, "note", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, style);
  const model::SectionPlane plane = builder.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, 1}, "cut", "A", false, false);

  const model::ComponentDefinition parts_definition = builder.AddComponentDefinition("parts");
  const model::Entities parts_entities = parts_definition.GetEntities();
  const model::Face parts_face = AddUnitSquare(builder, parts_entities);
  const model::Edge parts_soft_edge = AddSoftEdge(builder, parts_entities, {0, 0, 1}, {1, 0, 1});
  const model::Guide guide_line = builder.AddGuide(parts_entities, {1, 2, 3}, {1, 0, 0}, false);
  const model::Guide guide_point = builder.AddGuide(parts_entities, {3, 2, 1}, {0, 0, 0}, false);
  std::vector<model::Loop> hidden_loop{
      model::test::AddPolygonLoop(builder, parts_entities, model::test::Square(2, 0, 1))};
  const model::Face hidden_face = builder.AddFace(parts_entities, hidden_loop, std::nullopt, true, std::nullopt);
  const model::Text parts_text =
      builder.AddText(parts_entities, "inner note", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, style);
  const model::Group parts =
      builder.AddGroup(root, "parts", parts_definition, SelectionScene::PartsTransform(), std::nullopt, false);

  const model::ComponentDefinition square = builder.AddComponentDefinition("square");
  AddUnitSquare(builder, square.GetEntities());
  const model::ComponentInstance plain =
      builder.AddComponentInstance(root, "plain", square, Transform::Translation({0, -5, 0}), std::nullopt, false);

  const model::ComponentDefinition facing_square = builder.AddComponentDefinition("facing square");
  AddUnitSquare(builder, facing_square.GetEntities());
  builder.SetDefinitionFacingCamera(facing_square, true);
  const model::ComponentInstance facing = builder.AddComponentInstance(
      root, "facing", facing_square, Transform::Translation({0, 5, 0}), std::nullopt, false);

  const model::ComponentDefinition holder_definition = builder.AddComponentDefinition("holder");
  const model::ComponentInstance held_facing = builder.AddComponentInstance(
      holder_definition.GetEntities(), "held", facing_square, Transform::Translation({2, 0, 0}), std::nullopt, false);
  const model::Group holder =
      builder.AddGroup(root, "holder", holder_definition, Transform::Translation({0, 10, 0}), std::nullopt, false);

  const model::ComponentDefinition badge_square = builder.AddComponentDefinition("badge square");
  AddUnitSquare(builder, badge_square.GetEntities());
  builder.SetDefinitionFacingCamera(badge_square, true);
  const model::ComponentDefinition outer_definition = builder.AddComponentDefinition("outer");
  builder.SetDefinitionFacingCamera(outer_definition, true);
  const model::ComponentInstance badge = builder.AddComponentInstance(
      outer_definition.GetEntities(), "badge", badge_square, Transform::Translation({0, 0, 1}), std::nullopt, false);
  const model::ComponentInstance outer = builder.AddComponentInstance(
      root, "outer", outer_definition, Transform::Translation({0, 20, 0}), std::nullopt, false);

  const model::ComponentDefinition mixed_definition = builder.AddComponentDefinition("mixed");
  AddUnitSquare(builder, mixed_definition.GetEntities());
  builder.AddComponentInstance(mixed_definition.GetEntities(), "mixed part", facing_square,
                               Transform::Translation({2, 0, 0}), std::nullopt, false);
  const model::Group mixed =
      builder.AddGroup(root, "mixed", mixed_definition, Transform::Translation({0, 30, 0}), std::nullopt, false);

  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  const model::Edge face_edge = face.GetOuterLoop().GetEdgeUses().front().GetEdge();
  return {.model = std::move(*built),
          .face = face,
          .face_edge = face_edge,
          .soft_edge = soft_edge,
          .text = text,
          .section_plane = plane,
          .parts = parts,
          .parts_face = parts_face,
          .parts_soft_edge = parts_soft_edge,
          .guide_line = guide_line,
          .guide_point = guide_point,
          .hidden_face = hidden_face,
          .parts_text = parts_text,
          .plain = plain,
          .facing = facing,
          .holder = holder,
          .held_facing = held_facing,
          .outer = outer,
          .badge = badge,
          .mixed = mixed};
}

// An editing context on `path` with `elements` selected in this order.
inline tools::EditContext Selecting(model::InstancePath path, const std::vector<model::DrawingElement>& elements) {
  tools::EditContext context(std::move(path));
  const auto selected = context.selection.Apply(elements, tools::SelectionMode::kReplace);
  EXPECT_TRUE(selected.has_value()) << (selected ? "" : selected.error().message);
  return context;
}

// Looking down at the origin from above, 200 by 200 pixels.
inline void SetTopView(viewport::View& view) {
  view.GetCamera() = camera::Camera::MakeCamera({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, true, 45);
  view.SetViewportSize({200, 200}, {200, 200}, 1);
}

// The world paths of one kind.
inline std::vector<drawing::OverlayWorldPath> WorldPathsOfKind(const drawing::OverlayCommands& commands, int32_t kind) {
  std::vector<drawing::OverlayWorldPath> found;
  for (drawing::OverlayWorldPath& path : CommandsOf<drawing::OverlayWorldPath>(commands)) {
    if (path.kind == kind) found.push_back(std::move(path));
  }
  return found;
}

inline Box BoundsOf(const std::vector<P3>& points) {
  Box box;
  for (const P3& p : points) box.Grow(p);
  return box;
}

inline void ExpectNearBox(const Box& actual, const Box& expected) {
  constexpr double kTolerance = 1e-9;
  EXPECT_NEAR(actual.min.x, expected.min.x, kTolerance);
  EXPECT_NEAR(actual.min.y, expected.min.y, kTolerance);
  EXPECT_NEAR(actual.min.z, expected.min.z, kTolerance);
  EXPECT_NEAR(actual.max.x, expected.max.x, kTolerance);
  EXPECT_NEAR(actual.max.y, expected.max.y, kTolerance);
  EXPECT_NEAR(actual.max.z, expected.max.z, kTolerance);
}

}  // namespace application::test
