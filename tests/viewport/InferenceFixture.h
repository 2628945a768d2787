// A bound view over a small model for the inference tests: the model's query scene installed in a view of 200 by
// 200 pixels, with helpers to find where a world point appears and to make candidates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "QueryFixtures.h"
#include "detail/Candidate.h"
#include "detail/QueryScene.h"
#include "viewport/Projection.h"
#include "viewport/View.h"

namespace viewport::test {

// Looking straight down on the square (0, 0) to (1, 1) from a height of 10.
inline camera::Camera TopCamera() {
  return camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
}

struct InferenceScene {
  model::Model model;
  std::unique_ptr<View> view = std::make_unique<View>();
  std::optional<model::InstancePath> root{};

  // Binds the view to the root path, as every pick does first.
  const detail::QueryScene& Bound() {
    auto bound = view->Bind(*root);
    EXPECT_TRUE(bound.has_value()) << (bound ? "" : bound.error().message);
    return **bound;
  }
  cgmath::Point2<float> Screen(const P3& point) const { return view->ProjectWithDepth(point).screen; }
};

inline InferenceScene MakeInferenceScene(model::Model model, const camera::Camera& camera = TopCamera()) {
  InferenceScene scene{std::move(model)};
  scene.root = *model::InstancePath::Root(scene.model);
  scene.view->GetCamera() = camera;
  scene.view->SetViewportSize({200, 200}, {200, 200}, 1);
  auto queries = detail::BuildQueryScene(scene.model, nullptr, nullptr);
  EXPECT_TRUE(queries.has_value());
  scene.view->InstallQueries(std::move(*queries));
  scene.view->SetActivePath(*scene.root);
  return scene;
}

// A candidate of `kind` at `position` with nothing else set.
inline detail::Candidate PlainCandidate(InferenceType kind, const P3& position, int32_t rank_class = 0) {
  return detail::Candidate(position, kind, rank_class, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                           std::nullopt, {}, {});
}

}  // namespace viewport::test
