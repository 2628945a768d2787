// What the session benchmarks share: a presenter that takes every scene, a loud stop for a broken setup, and a
// project file the session opens as a user would.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "model/Model.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace application::bench {

class TakingPresenter : public ScenePresenter {
 public:
  std::expected<void, std::string> PresentScene(const drawing::RenderScene&) override { return {}; }
};

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// A project file written once and removed when the program ends.
class TemporaryProject {
 public:
  TemporaryProject(const model::Model& model, const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".qrvl")) {
    auto bytes = model::project::EncodeProject(model, std::nullopt);
    if (!bytes) Fail(bytes.error());
    if (auto written = model::project::WriteProjectFile(path_, *bytes); !written) Fail(written.error());
  }
  ~TemporaryProject() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TemporaryProject(const TemporaryProject&) = delete;
  TemporaryProject& operator=(const TemporaryProject&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void Open(DocumentSession& session, const std::filesystem::path& path) {
  if (!session.OpenDocument(path)) Fail("open refused");
  // Frames come at most every millisecond, leaving the cores to the load as a display's frame pacing would.
  while (session.IsBusy()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.Update(1600, 1000, 1.0f);
  }
  if (session.GetLoadState() != LoadState::kLoaded) Fail("load failed");
}

}  // namespace application::bench
