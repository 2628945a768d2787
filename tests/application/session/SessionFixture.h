// A headless session: a presenter that takes or refuses scenes, and the steps a test drives it through.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "application/presentation/PresentationState.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace application::session_test {

class FakePresenter : public ScenePresenter {
 public:
  std::expected<void, std::string> PresentScene(const drawing::RenderScene& scene) override {
    ++offered;
    if (!refusal.empty()) return std::unexpected(refusal);
    last_revision = scene.model_revision;
    last_triangles = scene.stats.instanced_triangle_count;
    ++taken;
    return {};
  }
  void PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes) override {
    preloaded.assign(meshes.begin(), meshes.end());
  }
  // Refuses every scene with this message while not empty.
  std::string refusal;
  std::vector<std::shared_ptr<const drawing::MeshResource>> preloaded;  // as the last PreloadMeshes left them
  int offered = 0;
  int taken = 0;
  uint64_t last_revision = 0;
  uint64_t last_triangles = 0;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Initialize().has_value());
    session.Update(800, 600, 1.0f);
  }

  // One committed edge along y at x, in the root context.
  document::TaskResult DrawEdge(double x) {
    return session.RunEditTask([x](document::DocumentTask& task) -> document::TaskResult {
      auto operation = task.model.BeginOperation("Line");
      if (!operation) return std::unexpected(document::DocumentError{5, operation.error().message});
      if (!task.model.GetRootEntities().AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {})) {
        return std::unexpected(document::DocumentError{5, "edge"});
      }
      if (!operation->Commit()) return std::unexpected(document::DocumentError{5, "commit"});
      return {};
    });
  }

  // Runs frames until the running load has been installed or reported.
  void FinishLoad() {
    for (int frame = 0; frame < 2000 && session.IsBusy(); ++frame) {
      session.Update(800, 600, 1.0f);
      if (session.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(session.IsBusy());
  }

  std::string LastError() { return session.BuildPresentation().last_error; }

  size_t RootElementCount() { return session.GetModel().GetRootEntities().GetElements().size(); }

  FakePresenter presenter;
  DocumentSession session{presenter};
};

}  // namespace application::session_test
