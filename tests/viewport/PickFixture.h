// A small scene looked at from above for the pick tests: a unit square face with its edges at the root, a soft
// loose edge across it, a group holding a smaller square below it, and a guide point beside it.
#pragma once

#include <memory>

#include "QueryFixtures.h"
#include "detail/QueryScene.h"
#include "detail/SceneBinding.h"
#include "detail/ViewFilter.h"
#include "model/Group.h"
#include "viewport/Projection.h"

namespace viewport::test {

struct PickScene {
  model::Model model;
  std::unique_ptr<detail::QueryScene> scene;
  detail::ViewFilter view;
  model::InstancePath root;

  // The pixel where a world point appears.
  cgmath::Point2<float> Screen(const P3& point) const {
    return Projection::Create(view.camera, view.size)->Project(point).screen;
  }
  // Binds the scene to the root path with the view's flags, as a pick does first.
  const detail::QueryScene& Bound() {
    auto bound = detail::BindQueryScene(scene.get(), root, view.camera, root, view.section_cuts);
    EXPECT_TRUE(bound.has_value());
    return *scene;
  }
};

inline PickScene BuildPickScene(bool hidden_group = false) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  AddLooseEdge(builder, root, {0.2, 0.8, 0}, {0.8, 0.8, 0}, true);
  builder.AddGuide(root, {2, 0, 0}, {0, 0, 0}, false);
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  AddSquareFace(builder, inner.GetEntities(), {0.25, 0.25, 0}, 0.5);
  builder.AddGroup(root, "below", inner, Transform::Translation({0, 0, -0.5}), std::nullopt, hidden_group);
  model::Model model = BuildModel(builder);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  EXPECT_TRUE(scene.has_value());
  detail::ViewFilter view;
  view.camera = camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
  view.size = {200, 200};
  model::InstancePath root_path = *model::InstancePath::Root(model);
  return {std::move(model), std::move(*scene), view, std::move(root_path)};
}

}  // namespace viewport::test
